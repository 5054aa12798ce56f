// Recipes in the window: a bad one says why and runs nothing, and the applied passes are spelled
// as a kuvane-batch command line quoted for the shell.

#include "commands/recipe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_registry.h"
#include "temp_dir.h"
#include "window_commands.h"

namespace kuvane {
namespace {

using kuvane::testing::TempDir;

using Window = testing::TestWindow;

TEST(RecipeInTheWindow, ABadRecipeSaysWhyAndChangesNothing) {
  TempDir dir;
  const std::string source = dir.Write("s.txt", "abc\r\n");
  const std::string recipe = dir.Write("bad.recipe", "--case=upper\n--bogus\n");
  Window w(dir.path() / "KUVANE.INI");
  w.host.ChooseFile(FileChoice{source, "s.txt"});
  w.Run(ID_FILE_OPEN);
  w.host.ChooseFile(FileChoice{recipe, "bad.recipe"});
  w.Run(ID_RUN_RECIPE);
  EXPECT_TRUE(w.applied.empty());
  EXPECT_FALSE(w.files.converted);
  ASSERT_FALSE(w.host.messages.empty());
  EXPECT_NE(w.host.messages.back().text.find("line 2"), std::string::npos);
  EXPECT_EQ(w.host.messages.back().caption, "レシピを実行");
}

TEST(RecipeInTheWindow, CommandLineIsQuotedForTheShell) {
  const std::vector<PassRequest> passes = ParseRecipe("--delete-prefix=it's a\n--expand-tabs\n");
  EXPECT_EQ(BatchCommandLine(passes, "/tmp/my file.txt"),
            "kuvane-batch '--delete-prefix=it'\\''s a' --expand-tabs=4 -- '/tmp/my file.txt'");
}

}  // namespace
}  // namespace kuvane
