#include "batch/options.h"

#include <algorithm>
#include <span>
#include <utility>

#include "commands/recipe.h"

namespace kuvane::batch {
namespace {

struct Parser {
  Options options;
  TextConverter to_sjis;
  bool output_seen = false;
  bool cipher_seen = false;
  bool done = false;  // --help or --version ended the parse
  // The options given that only a conversion takes, for the messages that refuse them.
  std::vector<std::string_view> conversion_only;
  // --hidden and --no-ignore, which only -r takes.
  std::vector<std::string_view> walk_flags;
};

// The options that are not passes.
struct OptionDef {
  std::string_view name;
  OptionValue value;
  std::string_view value_name;  // shown in the help text
  std::string_view help;
  void (*apply)(Parser&, std::string_view name, std::optional<std::string_view> value);
  std::string_view short_name = {};  // "-O" beside "--output-dir"
};

// The flag refuses a second cipher option even when it repeats the first. An --inspect given
// earlier is caught here; one given later is caught in ApplyInspect, which finds the action
// already changed.
void ApplyCipher(Parser& p, std::string_view name, std::optional<std::string_view>) {
  if (p.cipher_seen) FailOption(name, "--encrypt and --restore may be given only once");
  if (p.options.action == Action::Inspect) FailOption(name, "cannot be combined with --inspect");
  p.cipher_seen = true;
  p.options.action = name == "--encrypt" ? Action::Encrypt : Action::Restore;
}

// The value is used without a test because the table marks -o as V::Required, so ParseOptions has
// found one or failed before this runs. The same holds for the other functions that read *value at
// once.
void ApplyOutput(Parser& p, std::string_view name, std::optional<std::string_view> value) {
  if (p.output_seen) FailOption(name, "given more than once");
  if (value->empty()) FailOption(name, "the file name is empty");
  p.output_seen = true;
  p.options.output = std::string(*value);
}

// Not noted in conversion_only: CheckInspect tests this flag itself, and --encrypt and --restore,
// which change FILE in place anyway, accept it.
void ApplyInPlace(Parser& p, std::string_view, std::optional<std::string_view>) {
  p.options.in_place = true;
}

// The value of `name` among `values`, by its spelling.
template <typename T, std::size_t N>
T Choose(std::string_view name, std::string_view value,
         const std::pair<std::string_view, T> (&values)[N]) {
  // Collects the spellings passed over, so the list is complete just when none matched: for
  // --unmappable=x it reads "error, geta".
  std::string known;
  for (const auto& [spelling, choice] : values) {
    if (spelling == value) return choice;
    known += (known.empty() ? "" : ", ") + std::string(spelling);
  }
  // FailOption must not return here, since there is no choice left to give back.
  FailOption(name, "unknown value " + Quoted(value) + "; one of " + known);
}

void ApplyFrom(Parser& p, std::string_view name, std::optional<std::string_view> value) {
  using F = FromEncoding;
  // FromEncoding::Refuse has no spelling, so it cannot be asked for by name.
  static constexpr std::pair<std::string_view, F> kValues[] = {
      {"auto", F::Auto},    {"shift-jis", F::ShiftJis}, {"utf-8", F::Utf8},
      {"utf-16", F::Utf16}, {"euc-jp", F::EucJp},       {"iso-2022-jp", F::Iso2022Jp},
  };
  // Assigned without a check for an earlier one, so when --from is repeated the last value wins.
  // The other options that go through Choose behave the same way.
  p.options.from = Choose(name, *value, kValues);
}

void ApplyTo(Parser& p, std::string_view name, std::optional<std::string_view> value) {
  using T = ToEncoding;
  static constexpr std::pair<std::string_view, T> kValues[] = {
      {"same", T::Same},         {"shift-jis", T::ShiftJis}, {"utf-8", T::Utf8},
      {"utf-8-bom", T::Utf8Bom}, {"utf-16", T::Utf16},
  };
  p.options.to = Choose(name, *value, kValues);
}

void ApplyUnmappable(Parser& p, std::string_view name, std::optional<std::string_view> value) {
  using U = encoding::Unmappable;
  static constexpr std::pair<std::string_view, U> kValues[] = {{"error", U::Error},
                                                               {"geta", U::Geta}};
  p.options.transcode.unmappable = Choose(name, *value, kValues);
}

void ApplyUnicodeForms(Parser& p, std::string_view name, std::optional<std::string_view> value) {
  using U = encoding::UnicodeForms;
  static constexpr std::pair<std::string_view, U> kValues[] = {{"cp932", U::Cp932},
                                                               {"jis", U::Jis}};
  p.options.transcode.forms = Choose(name, *value, kValues);
}

void ApplyLineEnds(Parser& p, std::string_view name, std::optional<std::string_view> value) {
  using L = std::optional<encoding::LineEndStyle>;
  // The choice type is itself optional, so that "keep" can be stored as nullopt. It also undoes an
  // earlier value: --line-ends=crlf --line-ends=keep ends as nullopt.
  static const std::pair<std::string_view, L> kValues[] = {{"keep", std::nullopt},
                                                           {"crlf", encoding::LineEndStyle::CrLf},
                                                           {"lf", encoding::LineEndStyle::Lf}};
  p.options.line_ends = Choose(name, *value, kValues);
}

void ApplyInspect(Parser& p, std::string_view name, std::optional<std::string_view>) {
  // Any action but Convert means that another action option came first. The opposite order, with
  // --inspect first, is caught in ApplyCipher and ApplySaveRecipe.
  if (p.options.action != Action::Convert)
    FailOption(name, "cannot be combined with --encrypt, --restore or --save-recipe");
  p.options.action = Action::Inspect;
}

void ApplyNull(Parser& p, std::string_view, std::optional<std::string_view>) {
  p.options.null_ended = true;
}

void ApplyJson(Parser& p, std::string_view, std::optional<std::string_view>) {
  p.options.json = true;
}

void ApplyOutputDir(Parser& p, std::string_view name, std::optional<std::string_view> value) {
  if (p.options.output_dir) FailOption(name, "given more than once");
  if (value->empty()) FailOption(name, "the directory name is empty");
  p.options.output_dir = std::string(*value);
  p.conversion_only.push_back("-O");
}

void ApplyRecursive(Parser& p, std::string_view, std::optional<std::string_view>) {
  p.options.recursive = true;
  // Noted as "-r" even when spelled --recursive: CheckInspect compares with exactly this text to
  // let the option through, so the two must stay the same.
  p.conversion_only.push_back("-r");
}

void ApplyGlob(Parser& p, std::string_view name, std::optional<std::string_view> value) {
  if (value->empty()) FailOption(name, "the pattern is empty");
  (name == "--include"   ? p.options.include
   : name == "--exclude" ? p.options.exclude
                         : p.options.exclude_dir)
      .emplace_back(*value);
}

void ApplyWalkFlag(Parser& p, std::string_view name, std::optional<std::string_view>) {
  (name == "--hidden" ? p.options.hidden : p.options.no_ignore) = true;
  p.walk_flags.push_back(name);
}

void ApplyText(Parser& p, std::string_view name, std::optional<std::string_view>) {
  p.options.text = true;
  p.conversion_only.push_back(name);
}

void ApplyJobs(Parser& p, std::string_view name, std::optional<std::string_view> value) {
  constexpr long kMostJobs = 1024;
  const std::optional<long> jobs = ParseNumber(*value);
  // The range is tested on the signed number, before the cast: -1 cast to a 32-bit unsigned would
  // become 4294967295 jobs.
  if (!jobs || *jobs < 1 || *jobs > kMostJobs)
    FailOption(name, "the number of jobs must be from 1 to " + std::to_string(kMostJobs) +
                         ", not " + Quoted(*value));
  p.options.jobs = static_cast<unsigned>(*jobs);
}

void ApplyCompare(Parser& p, std::string_view name, std::optional<std::string_view>) {
  const Compare compare = name == "--check" ? Compare::Check : Compare::Diff;
  // The same option given twice is accepted; only the mix of the two is refused, as a run has a
  // single compare mode.
  if (p.options.compare != Compare::None && p.options.compare != compare)
    FailOption(name, "--check and --diff cannot be combined");
  p.options.compare = compare;
  p.conversion_only.push_back(name);
}

void ApplyBackup(Parser& p, std::string_view name, std::optional<std::string_view> value) {
  // No value at all means the default "~", but an empty one, as in --backup=, is refused: the
  // backup would have the name of the original.
  if (value && value->empty()) FailOption(name, "the suffix is empty");
  // The suffix is appended to the FILE's path, so a slash in it would make the backup a path in
  // another directory.
  if (value && value->find('/') != std::string_view::npos)
    FailOption(name, "the suffix may not hold a /");
  p.options.backup_suffix = std::string(value.value_or("~"));
  p.conversion_only.push_back(name);
}

void ApplyStats(Parser& p, std::string_view name, std::optional<std::string_view>) {
  p.options.stats = true;
  p.conversion_only.push_back(name);
}

void ApplyProgress(Parser& p, std::string_view name, std::optional<std::string_view>) {
  // Both spellings set the same field, so the last one given decides.
  p.options.progress = name == "--progress";
}

void ApplyRecipe(Parser& p, std::string_view name, std::optional<std::string_view> value) {
  if (value->empty()) FailOption(name, "the file name is empty");
  // Only the name is kept; the file is read in LoadRecipes. Each --recipe adds one entry here and
  // one to conversion_only, and CheckCombination relies on the two growing together.
  p.options.recipes.emplace_back(*value);
  p.conversion_only.push_back(name);
}

void ApplySaveRecipe(Parser& p, std::string_view name, std::optional<std::string_view> value) {
  if (p.options.recipe_out) FailOption(name, "given more than once");
  if (value->empty()) FailOption(name, "the file name is empty");
  if (p.options.action == Action::Inspect) FailOption(name, "cannot be combined with --inspect");
  p.options.recipe_out = std::string(*value);
  p.options.action = Action::SaveRecipe;
}

void ApplyHelp(Parser& p, std::string_view, std::optional<std::string_view>) {
  p.options.action = Action::Help;
  // Ends the loop in ParseOptions and skips the combination checks, so --help works beside options
  // that would clash. What follows it is not looked at, but an error in an argument before it has
  // already been thrown.
  p.done = true;
}

void ApplyVersion(Parser& p, std::string_view, std::optional<std::string_view>) {
  p.options.action = Action::Version;
  p.done = true;
}

using V = OptionValue;
const OptionDef kOptions[] = {
    {"--encrypt", V::None, "", "encrypt FILE in place; the PIN is asked for", ApplyCipher},
    {"--restore", V::None, "", "restore FILE in place; the PIN is asked for", ApplyCipher},
    {"-o", V::Required, "FILE", "write the result to FILE", ApplyOutput},
    {"--in-place", V::None, "",
     "write each result back over its FILE; a FILE the result equals is not touched, runs on one "
     "FILE take turns, a FILE another program writes meanwhile fails and keeps its bytes, and "
     "one found below a directory is reached through the directories the walk opened, a link "
     "put in place of it or of one of them meanwhile not followed",
     ApplyInPlace},
    {"--output-dir", V::Required, "DIR",
     "write each result under DIR, at the FILE's path below the directory it was found in (a "
     "FILE named itself: its name); below DIR no link is followed: a link, or anything but a "
     "regular file or directory, where a result or its directory goes is an error naming it",
     ApplyOutputDir, "-O"},
    {"--recursive", V::None, "",
     "a FILE that is a directory stands for every regular file below it, at any depth; links "
     "are not followed, version-control directories and the -O directory are not entered, "
     "hidden names and what git ignores are passed by (see --hidden, --no-ignore); an entry "
     "that cannot be read, or no file found at all, is an error",
     ApplyRecursive, "-r"},
    {"--include", V::Required, "GLOB",
     "with -r, only files whose name matches GLOB, or whose path below the FILE does when GLOB "
     "holds a / (** stands for any number of directories); may be repeated",
     ApplyGlob},
    {"--exclude", V::Required, "GLOB",
     "with -r, no file whose name (or path, as for --include) matches GLOB (may be repeated; "
     "wins over --include)",
     ApplyGlob},
    {"--exclude-dir", V::Required, "GLOB",
     "with -r, enter no directory whose name (or path, as for --include) matches GLOB (may be "
     "repeated)",
     ApplyGlob},
    {"--hidden", V::None, "",
     "with -r, take the files and directories whose name starts with a dot too (never .git, "
     ".hg, .svn, .bzr, _darcs or CVS)",
     ApplyWalkFlag},
    {"--no-ignore", V::None, "",
     "with -r, take the files git ignores too (by default, inside a git work tree they are "
     "passed by)",
     ApplyWalkFlag},
    {"--text", V::None, "",
     "convert a file that looks binary too (a NUL byte, or other bytes than Ctrl-Z, CR and LF "
     "after a Ctrl-Z; UTF-16 is never binary; standard input is not judged); without it such a "
     "file is skipped with a message, a failure for a FILE named",
     ApplyText},
    {"--jobs", V::Required, "N", "convert N files at once (default: one per core)", ApplyJobs,
     "-j"},
    {"--check", V::None, "",
     "write nothing; name every FILE the conversions would change, one a line (a name that "
     "would not show as itself on a line is quoted, its control characters and invalid bytes "
     "escaped as \\xHH, its quotes and backslashes as \\\" and \\\\)",
     ApplyCompare},
    {"--null", V::None, "",
     "with --check, end each name with a NUL byte instead of a newline, and print it as it is",
     ApplyNull, "-z"},
    {"--diff", V::None, "",
     "write nothing; show a unified diff of every FILE the conversions would change", ApplyCompare},
    {"--backup", V::Optional, "SUFFIX",
     "with --in-place, keep each original as FILE followed by SUFFIX (default ~), or as the next "
     "free FILE.~N~ when that name is taken (no file is replaced); -r passes by names ending in "
     ".~N~ and, given SUFFIX, those ending in it beside the file they back up",
     ApplyBackup},
    {"--stats", V::None, "",
     "after the run, one line per file and a total on standard error: lines read, written and "
     "deleted, bytes of the lines changed or deleted",
     ApplyStats},
    {"--progress", V::None, "",
     "show the progress on standard error (the default when it is a terminal)", ApplyProgress},
    {"--no-progress", V::None, "", "do not show the progress", ApplyProgress},
    {"--recipe", V::Required, "FILE",
     "run the conversions of the recipe FILE (UTF-8, one option a line, # comments) before "
     "those given here (may be repeated); a regular file of at most 1 MiB, or - for standard "
     "input",
     ApplyRecipe},
    {"--save-recipe", V::Required, "FILE",
     "write the conversions of this command line to FILE as a recipe; convert nothing",
     ApplySaveRecipe},
    {"--from", V::Required, "ENC",
     "read FILE as ENC: auto (as recognised), shift-jis, utf-8, utf-16, euc-jp or iso-2022-jp; "
     "without it a FILE recognised as another encoding than Shift-JIS is refused; a FILE "
     "whose first 64 KiB are ASCII is recognised by the bytes after them, and a stream that "
     "shows another encoding there stops (exit 1), its output so far not to be used",
     ApplyFrom},
    {"--to", V::Required, "ENC",
     "write the result as ENC: same (the input's encoding, the default), shift-jis, utf-8, "
     "utf-8-bom or utf-16",
     ApplyTo},
    {"--unmappable", V::Required, "error|geta",
     "a character the target encoding cannot hold stops the conversion with its place (error, "
     "the default), or is written as the geta mark U+3013 and counted (geta)",
     ApplyUnmappable},
    {"--unicode-forms", V::Required, "cp932|jis",
     "the form of the seven characters Unicode maps two ways (wave dash and others) when "
     "writing Unicode: that of code page 932 (the default) or of JIS; from a Unicode input "
     "each goes back in the form the input used, and this form is for those it used in both "
     "forms (named on standard error) or not at all",
     ApplyUnicodeForms},
    {"--line-ends", V::Required, "keep|crlf|lf",
     "line ends of the result: as the input's (keep, the default: LF when every line end is "
     "LF, else CR LF), or all CR LF, or all LF",
     ApplyLineEnds},
    {"--inspect", V::None, "",
     "convert nothing; report what each FILE holds (with -r, each file below a directory)",
     ApplyInspect},
    {"--json", V::None, "", "with --inspect, one JSON object per file per line", ApplyJson},
    {"--help", V::None, "", "show this help and exit", ApplyHelp},
    {"--version", V::None, "", "show the version and exit", ApplyVersion},
};

const OptionDef* FindOption(std::string_view name) {
  // The test for an empty short_name keeps an entry without a short form from matching an empty
  // name. The pointer returned is into the static table, so it stays valid.
  for (const OptionDef& def : kOptions)
    if (def.name == name || (!def.short_name.empty() && def.short_name == name)) return &def;
  return nullptr;
}

void CheckCipher(const Parser& p) {
  const Options& o = p.options;
  const char* option = o.action == Action::Encrypt ? "--encrypt" : "--restore";
  // Looks at the passes of the command line alone, as no recipe has been read yet; a --recipe is
  // refused through conversion_only below.
  if (!o.passes.empty()) FailOption(option, "cannot be combined with conversions");
  if (o.output) FailOption(option, "cannot be combined with -o (the file is changed in place)");
  if (!p.conversion_only.empty())
    FailOption(option, "cannot be combined with " + std::string(p.conversion_only.front()));
  if (o.recipe_out) FailOption(option, "cannot be combined with --save-recipe");
  // The input is empty when there is no FILE, when it is "-", and when the first FILE is an empty
  // string, so one test covers the three.
  if (o.input.empty())
    FailOption(option, "needs a FILE; standard input cannot be changed in place");
  if (o.inputs.size() > 1) FailOption(option, "takes one FILE");
}

// The options that choose among what -r finds.
void CheckWalk(const Parser& p) {
  const Options& o = p.options;
  if (o.recursive) return;
  if (!o.include.empty()) FailOption("--include", "needs -r");
  if (!o.exclude.empty()) FailOption("--exclude", "needs -r");
  if (!o.exclude_dir.empty()) FailOption("--exclude-dir", "needs -r");
  if (!p.walk_flags.empty()) FailOption(p.walk_flags.front(), "needs -r");
}

// --inspect reads every FILE, and the files below a directory with -r, and writes nothing.
void CheckInspect(const Parser& p) {
  const Options& o = p.options;
  if (!o.passes.empty()) FailOption("--inspect", "cannot be combined with conversions");
  for (const std::string_view option : p.conversion_only)
    if (option != "-r") FailOption("--inspect", "cannot be combined with " + std::string(option));
  if (o.output || o.in_place) FailOption("--inspect", "writes no file");
  if (o.inputs.empty()) FailOption("--inspect", "needs a FILE");
  CheckWalk(p);
  for (const std::string& input : o.inputs)
    if (input.empty()) throw UsageError("a FILE name is empty");
}

void CheckCombination(const Parser& p) {
  const Options& o = p.options;
  if (o.null_ended && o.compare != Compare::Check) FailOption("--null", "needs --check");
  if (o.action == Action::Encrypt || o.action == Action::Restore) return CheckCipher(p);
  if (o.action == Action::Inspect) return CheckInspect(p);
  if (o.json) FailOption("--json", "needs --inspect");
  if (o.recipe_out) {
    if (!o.inputs.empty() || o.output || o.in_place || p.conversion_only.size() > o.recipes.size())
      FailOption("--save-recipe", "converts nothing: it takes conversions and --recipe alone");
    return;
  }
  const bool from_stdin = o.inputs.empty();
  const int targets = (o.output ? 1 : 0) + (o.in_place ? 1 : 0) + (o.output_dir ? 1 : 0) +
                      (o.compare != Compare::None ? 1 : 0);
  if (o.output && o.in_place) FailOption("-o", "cannot be combined with --in-place");
  if (targets > 1)
    throw UsageError("only one of -o, --in-place, -O, --check and --diff may be given");
  if (o.in_place && from_stdin) FailOption("--in-place", "needs a FILE");
  if (o.output_dir && from_stdin) FailOption("-O", "needs a FILE");
  if (o.recursive && from_stdin) FailOption("-r", "needs a FILE");
  if (o.compare != Compare::None && from_stdin)
    FailOption(o.compare == Compare::Check ? "--check" : "--diff", "needs a FILE");
  if (o.stats && from_stdin) FailOption("--stats", "needs a FILE");
  if (o.backup_suffix && !o.in_place) FailOption("--backup", "needs --in-place");
  CheckWalk(p);
  if (o.ManyFiles() && targets == 0)
    throw UsageError(
        "only one FILE may be given without --in-place, -O, --check or --diff" +
        (o.inputs.size() > 1 ? ": " + Quoted(o.inputs[1]) : std::string(" (-r was given)")));
  if (o.output && o.ManyFiles()) FailOption("-o", "takes one FILE; -O DIR takes several");
  for (const std::string& input : o.inputs)
    if (input.empty()) throw UsageError("a FILE name is empty");
  // The diff and the line figures are of Shift-JIS lines; --check compares any encoding.
  const bool other_encoding =
      (o.from != FromEncoding::Refuse && o.from != FromEncoding::ShiftJis) ||
      (o.to != ToEncoding::Same && o.to != ToEncoding::ShiftJis);
  if (other_encoding && (o.compare == Compare::Diff || o.stats))
    FailOption(o.stats ? "--stats" : "--diff",
               "compares Shift-JIS files only: cannot be combined with --from or --to of "
               "another encoding");
}

// One entry of the help text: the option, its value, and the description wrapped at word
// boundaries, each line indented to the help column.
void AppendHelp(std::string& text, std::string_view short_name, std::string_view name,
                OptionValue value, std::string_view value_name, std::string_view help) {
  constexpr std::size_t kHelpColumn = 30;
  constexpr std::size_t kHelpWidth = 80 - kHelpColumn;
  std::string left = "  ";
  if (!short_name.empty()) left.append(short_name).append(", ");
  left += name;
  // Shows the form to type: "--jobs=N" for a long option, "-o FILE" for a short one, and
  // "--backup[=SUFFIX]" where the value may be left out.
  if (value == V::Required) left += (name.starts_with("--") ? "=" : " ");
  if (value == V::Optional) left += "[=";
  left += value_name;
  if (value == V::Optional) left += "]";
  text += left;
  // "  -O, --output-dir=DIR" is 22 characters and gets 8 spaces. From 30 characters on there would
  // be no gap left, so the description starts on the next line.
  text += left.size() < kHelpColumn ? std::string(kHelpColumn - left.size(), ' ')
                                    : "\n" + std::string(kHelpColumn, ' ');
  while (help.size() > kHelpWidth) {
    // The search includes index 50, so a line of exactly 50 characters before its space still
    // fits. A first word longer than that is cut at the next space and overruns the width; with no
    // space left, the rest is written whole. The space at the cut is dropped, so each round
    // shortens the text and the loop ends.
    std::size_t cut = help.rfind(' ', kHelpWidth);
    if (cut == std::string_view::npos) cut = help.find(' ');
    if (cut == std::string_view::npos) break;
    text += std::string(help.substr(0, cut)) + "\n" + std::string(kHelpColumn, ' ');
    help.remove_prefix(cut + 1);
  }
  text += std::string(help) + "\n";
}

}  // namespace

// Reads the arguments from left to right and throws on the first one that is wrong. The passes
// keep the order of the command line, which is the order they run in. Recipe files are only named
// in the result; the caller has LoadRecipes read them.
Options ParseOptions(const std::vector<std::string_view>& args, TextConverter to_sjis) {
  Parser p;
  p.to_sjis = to_sjis;
  bool from_stdin = false;
  bool only_files = false;
  for (std::size_t i = 0; i < args.size() && !p.done; ++i) {
    const std::string_view arg = args[i];
    // After "--" everything is a FILE, even "-", which then is a file of that name. An empty
    // argument also lands here and is refused by the checks at the end.
    if (only_files || arg == "-" || !arg.starts_with("-")) {
      const bool is_stdin = arg == "-" && !only_files;
      // Standard input must stand alone: the first test refuses anything after "-", the second a
      // "-" after a FILE.
      if (from_stdin || (is_stdin && !p.options.inputs.empty()))
        throw UsageError("standard input (-) cannot be one of several FILEs");
      if (is_stdin) {
        from_stdin = true;
      } else {
        if (p.options.inputs.empty()) p.options.input = std::string(arg);
        p.options.inputs.emplace_back(arg);
      }
      continue;
    }
    if (arg == "--") {
      only_files = true;
      continue;
    }
    const bool long_form = arg.starts_with("--");
    // A long option is cut at its first "=", so --width=alpha=half,digit=half has the value
    // "alpha=half,digit=half". A short one is cut after two characters with nothing skipped: -j8
    // gives "8", but -j=8 gives "=8".
    std::size_t cut = long_form ? arg.find('=') : std::string_view::npos;
    // A short option's value may follow it at once: "-j8".
    if (!long_form && arg.size() > 2) cut = 2;
    const std::string_view name = arg.substr(0, cut);
    std::optional<std::string_view> value;
    if (cut != std::string_view::npos) value = arg.substr(cut + (long_form ? 1 : 0));
    // The passes are searched first, so an entry in kOptions with the same name as a pass would
    // never be reached.
    const PassInfo* pass = FindPass(name);
    const OptionDef* def = pass == nullptr ? FindOption(name) : nullptr;
    if (pass == nullptr && def == nullptr) throw UsageError("unknown option " + Quoted(arg));
    const OptionValue takes = pass != nullptr ? pass->value : def->value;
    // Short options cannot be bundled: -rj reads as -r with the value "j", and as -r takes none,
    // the whole argument is reported as unknown.
    if (takes == V::None && value) {
      if (!long_form) throw UsageError("unknown option " + Quoted(arg) + "; see --help");
      FailOption(name, "takes no value");
    }
    // A required value may be the next argument, whatever it looks like: -o --check writes to a
    // file named "--check". An optional value must be attached, so in --backup .bak the suffix is
    // "~" and .bak is a FILE.
    if (takes == V::Required && !value) {
      if (i + 1 == args.size())
        FailOption(name, "needs a value: " +
                             std::string(pass != nullptr ? pass->value_name : def->value_name));
      value = args[++i];
    }
    if (pass != nullptr) {
      p.options.passes.push_back(pass->parse(*pass, value, p.to_sjis));
    } else {
      def->apply(p, name, value);
    }
  }
  if (!p.done) CheckCombination(p);
  return p.options;
}

void LoadRecipes(Options& options, int stdin_fd) {
  const auto dashes = std::count(options.recipes.begin(), options.recipes.end(), "-");
  if (dashes > 1) FailOption("--recipe", "standard input (-) may be read only once");
  if (dashes == 1 && options.inputs.empty() && options.action == Action::Convert)
    FailOption("--recipe", "standard input (-) cannot be both the recipe and the FILE");
  std::vector<PassRequest> passes;
  for (const std::string& recipe : options.recipes) {
    std::vector<PassRequest> more =
        recipe == "-" ? ReadRecipe(stdin_fd, "standard input") : ReadRecipe(recipe);
    passes.insert(passes.end(), more.begin(), more.end());
  }
  passes.insert(passes.end(), options.passes.begin(), options.passes.end());
  options.passes = std::move(passes);
}

std::string UsageText() {
  std::string text =
      "Usage: kuvane-batch [OPTION]... [FILE]...\n"
      "       kuvane-batch --inspect [--json] [-r] FILE...\n"
      "Convert a Shift-JIS text file as the KUVANE window does: read FILE (standard input when\n"
      "FILE is absent or -), run the conversions in the order given, write the result to\n"
      "standard output. Every conversion may be given more than once. Several FILEs, or a\n"
      "directory with -r, are each converted on their own; then --in-place, -O, --check or\n"
      "--diff says what becomes of the results. A FILE in another encoding is converted to\n"
      "Shift-JIS on its way in and back on its way out, as --from and --to say; its line ends\n"
      "are kept unless --line-ends says otherwise.\n\n";
  for (const PassInfo& pass : Passes())
    AppendHelp(text, {}, pass.option, pass.value, pass.value_name, pass.help);
  for (const OptionDef& def : kOptions)
    AppendHelp(text, def.short_name, def.name, def.value, def.value_name, def.help);
  text +=
      "\nTexts on the command line are in the locale's encoding. The PIN of --encrypt and\n"
      "--restore is asked on the terminal, or read as the first line of standard input.\n"
      "Exit status: 0 on success, 1 when a file fails, 2 on a usage error. With --check or\n"
      "--diff: 0 when no file would change, 1 when some would, 2 on a usage error, 3 when a\n"
      "file fails. A FILE named that looks binary fails; directories with -r that hold no\n"
      "file to convert fail too, and so does an entry below them that cannot be read.\n\n"
      "Example:\n"
      "  kuvane-batch --width=alpha=half,digit=half --expand-tabs=8 --delete-blank-lines \\\n"
      "      -o clean.txt log.txt\n"
      "Example over a tree, four files at once, the originals kept as NAME~:\n"
      "  kuvane-batch --recipe=clean.recipe -j 4 -r --include='*.txt' --in-place --backup logs/\n";
  return text;
}

}  // namespace kuvane::batch
