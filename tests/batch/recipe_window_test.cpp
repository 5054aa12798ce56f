// A recipe run by the window's レシピを実行 command and by kuvane-batch --recipe gives the same
// bytes, for every pass; and the window's record saved as a recipe gives its result again.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/settings.h"
#include "batch/batch_main.h"
#include "batch/locale_text.h"
#include "commands/command_registry.h"
#include "commands/recipe.h"
#include "platform/profile.h"
#include "scripted_host.h"
#include "temp_dir.h"
#include "window_commands.h"

namespace kuvane::batch {
namespace {

using kuvane::testing::ReadFileBytes;
using kuvane::testing::ScriptedHost;
using kuvane::testing::TempDir;

using Window = testing::TestWindow;

// Runs each recipe twice over the same Shift-JIS fixture, once through the window's commands and
// once through BatchMain, and compares the two saved files byte for byte. Both sides read one
// KUVANE.INI, which holds these deletion lists, in a directory made anew for each recipe. The
// passes the window recorded are then written as a recipe and read back. Two smaller tests cover a
// recipe with a bad line and the quoting of the command line.
constexpr char kLists[] =
    "[DEL_LIST]\r\nCOUNT=2\r\nSTRING0=ABC\r\nSTRING1=~x\r\nDEL_NULL=1\r\n"
    "[DEL_LIST2]\r\nCOUNT=1\r\nSTRING0=tail\r\nDEL_NULL=0\r\n";

// The text is spelled as Shift-JIS bytes and ends without a newline. The last literal is split
// before the 2 because a hex escape takes all the hex digits that follow, so \x5b2 would be read
// as one escape.
std::string Fixture() {
  std::string s = "abc,Def\t12\r\n\x82\xaa\x82\xc1\x83\x4b\x83\x70\r\n\xb6\xde\xca\xdf\r\n\r\n";
  s += "  \t\x81\x40\r\n(x) [y] \"q\" !#$%&\r\n\x81\x75\x82\x60\x81\x76\x81\x41\r\n";
  s += "ABC upper\r\n x lead\r\n\x82\x60\x82\x61 full\r\n";
  // Vendor characters (①, an NEC-selected IBM kanji, ㈱) and dashes after kana and between digits.
  s += "\x87\x40\xed\x40\x87\x8d \x83\x4a-\x83\x68 1\x81\x5b"
       "2\r\ntail\tend";
  return s;
}

// Every pass at least once, each recipe a step of its own.
const char* const kRecipes[] = {
    ("--width=hiragana=half,katakana=full,alpha=full,digit=full,symbol=full\n"
     "--symbols=1=full,2=full,3=half,4=full,5=half,6=full,7=half\n"),
    "# a comment\n--case=lower\n--kana=katakana\n--expand-tabs=3\n",
    "--tabs-to-commas\n--commas-to-tabs\n--delete-empty-lines\n--delete-blank-lines\n",
    "--delete-prefix=ＡＢ\n--delete-list=1\n--delete-list=2\n--case=upper\n--kana=hiragana\n",
    "--unify-codes\n--jis-x0208=full\n--dashes=kana,digits,join\n",
};

TEST(RecipeInTheWindow, GivesTheBytesOfTheBatchProgramForEveryPass) {
  // Holds views, not copies, so the option texts must outlive the passes vector of each round.
  std::set<std::string_view> covered;
  for (const char* recipe_text : kRecipes) {
    SCOPED_TRACE(recipe_text);
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "config");
    dir.Write("config/KUVANE.INI", kLists);
    const std::string recipe = dir.Write("r.recipe", recipe_text);
    // Parsed here as well, to know which passes the window should record and in what order.
    const std::vector<PassRequest> passes = ReadRecipe(recipe);
    for (const PassRequest& p : passes) covered.insert(p.pass->option);

    // The window: Open, レシピを実行 with the recipe chosen, Save.
    const std::string source = dir.Write("window.txt", Fixture());
    Window w(dir.path() / "config" / "KUVANE.INI");
    // Answers are queued before the command that asks for them, so each ChooseFile must stand
    // ahead of its Run.
    w.host.ChooseFile(FileChoice{source, "window.txt"});
    w.Run(ID_FILE_OPEN);
    w.host.ChooseFile(FileChoice{recipe, "r.recipe"});
    w.Run(ID_RUN_RECIPE);
    // Must stop the test on failure, as the loop below indexes w.applied by the size of passes.
    ASSERT_EQ(w.applied.size(), passes.size()) << "one step per pass";
    for (std::size_t i = 0; i < passes.size(); ++i)
      EXPECT_EQ(FormatPass(w.applied[i], ShiftJisToRecipeText),
                FormatPass(passes[i], ShiftJisToRecipeText));
    w.host.Answer(Reply::Yes);
    // The save overwrites the source file, which is why the batch side gets its own copy of the
    // fixture.
    w.Run(ID_FILE_SAVE);

    // kuvane-batch with the same recipe.
    const std::string in = dir.Write("batch.txt", Fixture());
    const std::string recipe_option = "--recipe=" + recipe;
    const std::string out = dir.File("batch-out.txt");
    const PrivateProfile profile(dir.path() / "config" / "KUVANE.INI");
    const int status = BatchMain(
        {recipe_option, in, "-o", out},
        [](std::string_view t) { return ConvertToShiftJis(t, "UTF-8"); }, profile,
        StandardStreams{0, 1, 2});
    EXPECT_EQ(status, kExitSuccess);
    EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(source));
    // Equal outputs would prove little if both sides had left the text alone.
    EXPECT_NE(ReadFileBytes(out), Fixture()) << "the recipe changed nothing";

    // What the window recorded, saved as a recipe, reads back as the same passes.
    WriteRecipe(dir.File("saved.recipe"), w.applied);
    const std::vector<PassRequest> again = ReadRecipe(dir.File("saved.recipe"));
    ASSERT_EQ(again.size(), w.applied.size());
    for (std::size_t i = 0; i < again.size(); ++i)
      EXPECT_EQ(FormatPass(again[i], ShiftJisToRecipeText),
                FormatPass(w.applied[i], ShiftJisToRecipeText));
  }
  // A pass added to the registry fails here until some recipe in kRecipes runs it.
  for (const PassInfo& pass : Passes())
    EXPECT_TRUE(covered.contains(pass.option)) << "no recipe runs " << pass.option;
}

}  // namespace
}  // namespace kuvane::batch
