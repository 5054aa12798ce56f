#pragma once

// The command line of kuvane-batch: every option is described once, in the table of
// options.cpp, which both the parser and the --help text read.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"

namespace kuvane::batch {

// One pass with the values its dialog would have ended with.
struct PassSpec {
  enum class Kind {
    Width,       // width: the five group choices
    Symbols,     // symbols: the seven group choices
    Case,        // mode: 0 upper, 1 lower
    Kana,        // mode: 0 katakana to hiragana, 1 hiragana to katakana
    ExpandTabs,  // tab_width
    TabsToCommas,
    CommasToTabs,
    DeleteEmptyLines,
    DeleteBlankLines,
    DeletePrefix,  // prefix: one Shift-JIS entry
    DeleteList,    // mode: the stored list 1 or 2
  };
  explicit PassSpec(Kind k) : kind(k) {}

  Kind kind;
  WidthGroupOptions width{};
  std::array<std::int16_t, 7> symbols{};
  std::int16_t mode = 0;
  int tab_width = kDefaultTabWidth;
  std::string prefix;
};

enum class Action { Convert, Encrypt, Restore, Help, Version };

struct Options {
  Action action = Action::Convert;
  std::vector<PassSpec> passes;       // in the order given
  std::string input;                  // empty for standard input
  std::optional<std::string> output;  // -o FILE
  bool in_place = false;
};

// A command line that cannot be run; what() is the one-line reason.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Converts a command-line text from the locale encoding to Shift-JIS; nullopt when it has no
// Shift-JIS form. Injected so that the parser does not depend on the process's locale.
using TextConverter = std::optional<std::string> (*)(std::string_view locale_text);

// Parses the arguments after the program name. Throws UsageError. --help and --version end
// the parse where they stand.
Options ParseOptions(const std::vector<std::string_view>& args, TextConverter to_sjis);

// The --help text: every option of the table and an example.
std::string UsageText();

}  // namespace kuvane::batch
