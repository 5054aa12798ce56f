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
#include "encoding/line_ends.h"
#include "encoding/transcoder.h"

namespace kuvane::batch {

enum class Action { Convert, Encrypt, Restore, Inspect, Help, Version };

// What the input is read as (--from). Without the option, an input recognised as another
// encoding than Shift-JIS is refused.
enum class FromEncoding { Refuse, Auto, ShiftJis, Utf8, Utf16, EucJp, Iso2022Jp };
// What the result is written as (--to); Same is the input's own encoding.
enum class ToEncoding { Same, ShiftJis, Utf8, Utf8Bom, Utf16 };

struct Options {
  Action action = Action::Convert;
  std::vector<PassRequest> passes;    // in the order given
  std::string input;                  // empty for standard input
  std::optional<std::string> output;  // -o FILE
  bool in_place = false;
  std::vector<std::string> more_inputs;  // the FILEs of --inspect after the first
  FromEncoding from = FromEncoding::Refuse;
  ToEncoding to = ToEncoding::Same;
  encoding::TranscodeOptions transcode;             // --unmappable, --unicode-forms
  std::optional<encoding::LineEndStyle> line_ends;  // --line-ends; nullopt keeps the input's
  bool json = false;                                // --json
};

// Parses the arguments after the program name; `to_sjis` converts the texts given on it from the
// locale encoding to Shift-JIS. Throws UsageError. --help and --version end the parse where
// they stand.
Options ParseOptions(const std::vector<std::string_view>& args, TextConverter to_sjis);

// The --help text: every pass, every other option and an example.
std::string UsageText();

}  // namespace kuvane::batch
