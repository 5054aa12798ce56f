// The manual page and the shell completion, as the build writes them from their templates and the
// table of passes: they name every option of kuvane-batch, and no option that it does not have.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "batch/options.h"
#include "commands/pass_registry.h"

namespace kuvane::batch {
namespace {

std::string BuiltFile(const std::string& path) {
  std::ifstream in(std::string(KUVANE_BINARY_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The long options `text` names; `dash` is how it writes a hyphen.
std::set<std::string> LongOptions(const std::string& text, const std::string& dash) {
  const std::string letter = "[a-z]";
  const std::string alnum = "[a-z0-9]";  // --jis-x0208
  const std::regex option(dash + dash + letter + "(" + alnum + "|" + dash + ")*" + alnum);
  std::set<std::string> options;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
       it != std::sregex_iterator(); ++it)
    options.insert(std::regex_replace(it->str(), std::regex(dash), "-"));
  return options;
}

TEST(Documentation, TheManualAndTheCompletionNameTheOptionsOfHelp) {
  const std::set<std::string> help = LongOptions(UsageText(), "-");
  for (const PassInfo& pass : Passes())
    EXPECT_TRUE(help.contains(std::string(pass.option))) << pass.option << " is not in --help";
  EXPECT_TRUE(help.contains("--in-place"));
  EXPECT_EQ(LongOptions(BuiltFile("man/kuvane-batch.1"), R"(\\-)"), help) << "man/kuvane-batch.1";
  EXPECT_EQ(LongOptions(BuiltFile("completion/kuvane-batch"), "-"), help)
      << "completion/kuvane-batch";
}

}  // namespace
}  // namespace kuvane::batch
