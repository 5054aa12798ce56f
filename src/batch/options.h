#pragma once

// The command line of kuvane-batch: the passes are those of the pass registry, the other
// options are described once in the table of options.cpp; the parser and the --help text read
// both.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/option_text.h"
#include "commands/pass_registry.h"

namespace kuvane::batch {

enum class Action { Convert, Encrypt, Restore, Help, Version };

struct Options {
  Action action = Action::Convert;
  std::vector<PassRequest> passes;    // in the order given
  std::string input;                  // empty for standard input
  std::optional<std::string> output;  // -o FILE
  bool in_place = false;
};

// Parses the arguments after the program name; `to_sjis` converts the texts given on it from the
// locale encoding to Shift-JIS. Throws UsageError. --help and --version end the parse where
// they stand.
Options ParseOptions(const std::vector<std::string_view>& args, TextConverter to_sjis);

// The --help text: every pass, every other option and an example.
std::string UsageText();

}  // namespace kuvane::batch
