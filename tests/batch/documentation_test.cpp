// The manual page and the shell completion, as the build writes them from their templates and the
// table of passes: they name every option of kuvane-batch, and no option that it does not have.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// What the built completion offers for the command line `line`, sorted: bash runs it as it would
// on Tab.
std::vector<std::string> Complete(const std::string& line) {
  const std::string command =
      "bash -c 'compopt() { :; }; source \"$0\"; COMP_LINE=\"kuvane-batch $1\"; "
      "COMP_POINT=${#COMP_LINE}; _kuvane_batch; printf \"%s\\n\" \"${COMPREPLY[@]}\"' " +
      std::string(KUVANE_BINARY_DIR) + "/completion/kuvane-batch '" + line + "'";
  FILE* out = popen(command.c_str(), "r");
  EXPECT_NE(out, nullptr);
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, out) != nullptr) text += buffer;
  EXPECT_EQ(pclose(out), 0) << line;
  std::vector<std::string> words;
  std::istringstream lines(text);
  for (std::string word; std::getline(lines, word);)
    if (!word.empty()) words.push_back(word);
  std::sort(words.begin(), words.end());
  return words;
}

std::vector<std::string> Sorted(std::vector<std::string> words) {
  std::sort(words.begin(), words.end());
  return words;
}

// Each pass's value is completed as its entry of the table says: readline keeps what stands
// before the last "=" or ",", so a candidate shows from there on.
TEST(Documentation, TheCompletionOffersTheValuesOfEachPass) {
  for (const PassInfo& pass : Passes()) {
    if (pass.value == OptionValue::None) continue;
    SCOPED_TRACE(pass.option);
    const std::string option(pass.option);
    const ValueWords words = pass.words != nullptr ? pass.words() : ValueWords{};
    std::vector<std::string> expected;
    switch (words.form) {
      case ValueWords::Form::Text:
        break;
      case ValueWords::Form::Words:
        expected = words.words;
        break;
      case ValueWords::Form::Pairs:
        for (std::size_t i = 0; i < words.words.size(); ++i) {
          expected.push_back(words.words[i] + "=");
          EXPECT_EQ(Complete(option + "=" + words.words[i] + "="), Sorted(words.modes[i]))
              << words.words[i];
        }
        // A name given once is not offered again.
        EXPECT_EQ(Complete(option + "=" + words.words[0] + "=" + words.modes[0][0] + ",").size(),
                  words.words.size() - 1);
        break;
      case ValueWords::Form::List:
        expected = words.words;
        expected.push_back(words.alone);
        EXPECT_EQ(Complete(option + "=" + words.words[0] + ",").size(), words.words.size() - 1)
            << "a word given once, or " << words.alone << ", offered after a comma";
        break;
    }
    EXPECT_EQ(Complete(option + "="), Sorted(expected));
    // A required value may stand as the next argument, and is completed the same there.
    if (pass.value == OptionValue::Required) {
      EXPECT_EQ(Complete(option + " "), Sorted(expected)) << "as the next argument";
    }
  }
}

}  // namespace
}  // namespace kuvane::batch
