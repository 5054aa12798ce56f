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

enum class Action { Convert, Encrypt, Restore, Inspect, SaveRecipe, Help, Version };

// What becomes of each result: written, or only compared with its file.
enum class Compare { None, Check, Diff };

// What the input is read as (--from). Without the option, an input recognised as another
// encoding than Shift-JIS is refused.
enum class FromEncoding { Refuse, Auto, ShiftJis, Utf8, Utf16, EucJp, Iso2022Jp };
// What the result is written as (--to); Same is the input's own encoding.
enum class ToEncoding { Same, ShiftJis, Utf8, Utf8Bom, Utf16 };

struct Options {
  Action action = Action::Convert;
  std::vector<PassRequest> passes;    // in the order given, those of the recipes first
  std::string input;                  // the first FILE; empty for standard input
  std::vector<std::string> inputs;    // every FILE in order; empty for standard input
  std::optional<std::string> output;  // -o FILE
  bool in_place = false;
  FromEncoding from = FromEncoding::Refuse;
  ToEncoding to = ToEncoding::Same;
  encoding::TranscodeOptions transcode;             // --unmappable, --unicode-forms
  std::optional<encoding::LineEndStyle> line_ends;  // --line-ends; nullopt keeps the input's
  bool json = false;                                // --json
  bool null_ended = false;                          // -z, --null
  std::optional<std::string> output_dir;            // -O DIR
  bool recursive = false;
  std::vector<std::string> include;  // globs on the file's name, or its path with a /
  std::vector<std::string> exclude;
  std::vector<std::string> exclude_dir;  // --exclude-dir: directories not entered
  bool hidden = false;                   // -r enters and takes names starting with "."
  bool no_ignore = false;                // -r takes what git ignores
  bool text = false;                     // --text: a file that looks binary is converted too
  unsigned jobs = 0;                     // 0: one per core
  Compare compare = Compare::None;
  std::optional<std::string> backup_suffix;  // --backup
  bool stats = false;
  std::optional<bool> progress;           // unset: when standard error is a terminal
  std::vector<std::string> recipes;       // --recipe files, read by the caller
  std::optional<std::string> recipe_out;  // --save-recipe FILE

  // More than one file, or a tree: each result goes to a file, or is only compared.
  bool ManyFiles() const { return inputs.size() > 1 || recursive; }
};

// Parses the arguments after the program name; `to_sjis` converts the texts given on it from the
// locale encoding to Shift-JIS. Throws UsageError. --help and --version end the parse where
// they stand. The recipe files are named, not read: see LoadRecipes.
Options ParseOptions(const std::vector<std::string_view>& args, TextConverter to_sjis);

// Reads the recipes `options` names and puts their passes before those of the command line; a
// recipe "-" is read from `stdin_fd`. Throws UsageError for a recipe line that is no pass, a
// recipe too long, or "-" where standard input is the FILE; FileError for a recipe not read or
// not a regular file.
void LoadRecipes(Options& options, int stdin_fd = 0);

// The --help text: every pass, every other option and an example.
std::string UsageText();

}  // namespace kuvane::batch
