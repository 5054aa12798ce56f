#include "batch/options.h"

#include <charconv>
#include <span>

#include "lines/deletion_list.h"

namespace kuvane::batch {
namespace {

struct Parser {
  Options options;
  TextConverter to_sjis;
  bool output_seen = false;
  bool cipher_seen = false;
  bool done = false;  // --help or --version ended the parse
};

enum class Arg { None, Required, Optional };

struct OptionDef {
  std::string_view name;
  Arg arg;
  std::string_view arg_name;  // shown in the help text
  std::string_view help;
  void (*apply)(Parser&, std::string_view name, std::optional<std::string_view> value);
};

[[noreturn]] void Fail(std::string_view name, const std::string& reason) {
  throw UsageError(std::string(name) + ": " + reason);
}

std::string Quoted(std::string_view text) {
  std::string quoted;  // appended piecewise: "x" + string trips a false -Wrestrict in g++ 12 -O3
  quoted.reserve(text.size() + 2);
  return quoted.append(1, '"').append(text).append(1, '"');
}

std::optional<long> ParseNumber(std::string_view text) {
  long value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Splits "a=b,c=d" into its pairs; every item must hold one '='.
std::vector<std::pair<std::string_view, std::string_view>> SplitPairs(std::string_view name,
                                                                      std::string_view list) {
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos || eq == 0 || eq + 1 == item.size())
      Fail(name, "expected GROUP=MODE, got " + Quoted(item));
    pairs.emplace_back(item.substr(0, eq), item.substr(eq + 1));
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return pairs;
}

struct NamedValue {
  std::string_view name;
  std::int16_t value;
};

std::int16_t Lookup(std::string_view option, std::string_view what, std::string_view text,
                    std::span<const NamedValue> choices) {
  std::string names;
  for (const NamedValue& choice : choices) {
    if (choice.name == text) return choice.value;
    names += names.empty() ? "" : ", ";
    names += choice.name;
  }
  Fail(option, "unknown " + std::string(what) + " " + Quoted(text) + " (one of " + names + ")");
}

constexpr NamedValue kHiraganaModes[] = {{"half", 1}, {"half-plain", 2}};
constexpr NamedValue kKatakanaModes[] = {{"full", 1}, {"half", 2}, {"half-plain", 3}};
constexpr NamedValue kWidthModes[] = {{"full", 1}, {"half", 2}};

struct WidthGroup {
  std::string_view name;
  std::int16_t WidthGroupOptions::*field;
  std::span<const NamedValue> modes;
};
const WidthGroup kWidthGroups[] = {
    {"hiragana", &WidthGroupOptions::hiragana, kHiraganaModes},
    {"katakana", &WidthGroupOptions::katakana, kKatakanaModes},
    {"alpha", &WidthGroupOptions::alpha, kWidthModes},
    {"digit", &WidthGroupOptions::digit, kWidthModes},
    {"symbol", &WidthGroupOptions::other, kWidthModes},
};

void ApplyWidth(Parser& p, std::string_view name, std::optional<std::string_view> value) {
  PassSpec pass(PassSpec::Kind::Width);
  bool named[std::size(kWidthGroups)] = {};
  for (auto [group, mode] : SplitPairs(name, *value)) {
    std::size_t i = 0;
    while (i < std::size(kWidthGroups) && kWidthGroups[i].name != group) ++i;
    if (i == std::size(kWidthGroups))
      Fail(name,
           "unknown group " + Quoted(group) + " (one of hiragana, katakana, alpha, digit, symbol)");
    if (named[i]) Fail(name, "group " + Quoted(group) + " named twice");
    named[i] = true;
    pass.width.*kWidthGroups[i].field = Lookup(name, "mode", mode, kWidthGroups[i].modes);
  }
  p.options.passes.push_back(pass);
}

void ApplySymbols(Parser& p, std::string_view name, std::optional<std::string_view> value) {
  PassSpec pass(PassSpec::Kind::Symbols);
  bool named[7] = {};
  for (auto [group, mode] : SplitPairs(name, *value)) {
    const std::optional<long> n = ParseNumber(group);
    if (!n || *n < 1 || *n > 7) Fail(name, "unknown group " + Quoted(group) + " (1 to 7)");
    if (named[*n - 1]) Fail(name, "group " + Quoted(group) + " named twice");
    named[*n - 1] = true;
    pass.symbols[*n - 1] = Lookup(name, "mode", mode, kWidthModes);
  }
  p.options.passes.push_back(pass);
}

void ApplyCase(Parser& p, std::string_view name, std::optional<std::string_view> value) {
  static constexpr NamedValue kModes[] = {{"upper", 0}, {"lower", 1}};
  PassSpec pass(PassSpec::Kind::Case);
  pass.mode = Lookup(name, "case", *value, kModes);
  p.options.passes.push_back(pass);
}

void ApplyKana(Parser& p, std::string_view name, std::optional<std::string_view> value) {
  // Named for what the text becomes: the stored mode 0 turns katakana into hiragana.
  static constexpr NamedValue kModes[] = {{"hiragana", 0}, {"katakana", 1}};
  PassSpec pass(PassSpec::Kind::Kana);
  pass.mode = Lookup(name, "kana", *value, kModes);
  p.options.passes.push_back(pass);
}

void ApplyExpandTabs(Parser& p, std::string_view name, std::optional<std::string_view> value) {
  PassSpec pass(PassSpec::Kind::ExpandTabs);
  if (value) {
    // The window keeps any 16-bit width of 1 or more that the profile holds.
    const std::optional<long> n = ParseNumber(*value);
    if (!n || *n < 1 || *n > 32767)
      Fail(name, "tab width " + Quoted(*value) + " is not a number from 1 to 32767");
    pass.tab_width = static_cast<int>(*n);
  }
  p.options.passes.push_back(pass);
}

template <PassSpec::Kind kKind>
void ApplyPlain(Parser& p, std::string_view, std::optional<std::string_view>) {
  p.options.passes.push_back(PassSpec(kKind));
}

void ApplyDeletePrefix(Parser& p, std::string_view name, std::optional<std::string_view> value) {
  std::optional<std::string> entry = p.to_sjis(*value);
  if (!entry) Fail(name, "the text " + Quoted(*value) + " has no Shift-JIS form");
  // The same rules as an entry added in the list dialog.
  if (const std::optional<EntryRefusal> refusal = CheckDeletionEntry(*entry)) {
    switch (*refusal) {
      case EntryRefusal::Empty:
        Fail(name, "the text is empty");
      case EntryRefusal::LeadingSpace:
      case EntryRefusal::LeadingControl:
        Fail(name,
             "the text may not begin with a space or a control character (write ~ for a "
             "leading space)");
      case EntryRefusal::TooLong:
        Fail(name,
             "the text is longer than " + std::to_string(kMaxEntryBytes) + " bytes in Shift-JIS");
    }
  }
  PassSpec pass(PassSpec::Kind::DeletePrefix);
  pass.prefix = std::move(*entry);
  p.options.passes.push_back(std::move(pass));
}

void ApplyDeleteList(Parser& p, std::string_view name, std::optional<std::string_view> value) {
  static constexpr NamedValue kLists[] = {{"1", 1}, {"2", 2}};
  PassSpec pass(PassSpec::Kind::DeleteList);
  pass.mode = Lookup(name, "list", *value, kLists);
  p.options.passes.push_back(pass);
}

void ApplyCipher(Parser& p, std::string_view name, std::optional<std::string_view>) {
  if (p.cipher_seen) Fail(name, "--encrypt and --restore may be given only once");
  p.cipher_seen = true;
  p.options.action = name == "--encrypt" ? Action::Encrypt : Action::Restore;
}

void ApplyOutput(Parser& p, std::string_view name, std::optional<std::string_view> value) {
  if (p.output_seen) Fail(name, "given more than once");
  if (value->empty()) Fail(name, "the file name is empty");
  p.output_seen = true;
  p.options.output = std::string(*value);
}

void ApplyInPlace(Parser& p, std::string_view, std::optional<std::string_view>) {
  p.options.in_place = true;
}

void ApplyHelp(Parser& p, std::string_view, std::optional<std::string_view>) {
  p.options.action = Action::Help;
  p.done = true;
}

void ApplyVersion(Parser& p, std::string_view, std::optional<std::string_view>) {
  p.options.action = Action::Version;
  p.done = true;
}

using K = PassSpec::Kind;
const OptionDef kOptions[] = {
    {"--width", Arg::Required, "G=M[,G=M]...",
     "full/half width; G is hiragana (M half, half-plain), katakana (full, half, half-plain), "
     "alpha, digit or symbol (full, half); groups not named are left alone",
     ApplyWidth},
    {"--symbols", Arg::Required, "N=M[,N=M]...",
     "half-width symbols; N is the group 1 to 7, M full or half", ApplySymbols},
    {"--case", Arg::Required, "upper|lower", "letter case", ApplyCase},
    {"--kana", Arg::Required, "hiragana|katakana", "katakana to hiragana, or hiragana to katakana",
     ApplyKana},
    {"--expand-tabs", Arg::Optional, "N",
     "tabs to spaces with a tab stop every N columns "
     "(default 4)",
     ApplyExpandTabs},
    {"--tabs-to-commas", Arg::None, "", "every tab becomes a comma", ApplyPlain<K::TabsToCommas>},
    {"--commas-to-tabs", Arg::None, "", "every comma becomes a tab", ApplyPlain<K::CommasToTabs>},
    {"--delete-empty-lines", Arg::None, "", "delete lines of the line break alone",
     ApplyPlain<K::DeleteEmptyLines>},
    {"--delete-blank-lines", Arg::None, "",
     "delete lines of spaces, tabs, backspaces and full-width spaces alone",
     ApplyPlain<K::DeleteBlankLines>},
    {"--delete-prefix", Arg::Required, "TEXT",
     "delete lines that begin with TEXT (a first ~ stands for a space)", ApplyDeletePrefix},
    {"--delete-list", Arg::Required, "1|2",
     "delete lines by the stored deletion list 1 or 2 and its stored empty-line option",
     ApplyDeleteList},
    {"--encrypt", Arg::None, "", "encrypt FILE in place; the PIN is asked for", ApplyCipher},
    {"--restore", Arg::None, "", "restore FILE in place; the PIN is asked for", ApplyCipher},
    {"-o", Arg::Required, "FILE", "write the result to FILE", ApplyOutput},
    {"--in-place", Arg::None, "", "write the result back over FILE", ApplyInPlace},
    {"--help", Arg::None, "", "show this help and exit", ApplyHelp},
    {"--version", Arg::None, "", "show the version and exit", ApplyVersion},
};

const OptionDef* FindOption(std::string_view name) {
  for (const OptionDef& def : kOptions)
    if (def.name == name) return &def;
  return nullptr;
}

void CheckCombination(const Options& o) {
  const bool from_stdin = o.input.empty();
  if (o.action == Action::Encrypt || o.action == Action::Restore) {
    const char* option = o.action == Action::Encrypt ? "--encrypt" : "--restore";
    if (!o.passes.empty()) Fail(option, "cannot be combined with conversions");
    if (o.output) Fail(option, "cannot be combined with -o (the file is changed in place)");
    if (from_stdin) Fail(option, "needs a FILE; standard input cannot be changed in place");
    return;
  }
  if (o.output && o.in_place) Fail("-o", "cannot be combined with --in-place");
  if (o.in_place && from_stdin) Fail("--in-place", "needs a FILE");
}

}  // namespace

Options ParseOptions(const std::vector<std::string_view>& args, TextConverter to_sjis) {
  Parser p;
  p.to_sjis = to_sjis;
  bool have_file = false;
  bool only_files = false;
  for (std::size_t i = 0; i < args.size() && !p.done; ++i) {
    const std::string_view arg = args[i];
    if (only_files || arg == "-" || !arg.starts_with("-")) {
      if (have_file) throw UsageError("only one FILE may be given: " + Quoted(arg));
      have_file = true;
      p.options.input = arg == "-" && !only_files ? std::string() : std::string(arg);
      continue;
    }
    if (arg == "--") {
      only_files = true;
      continue;
    }
    const std::size_t eq = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    const std::string_view name = arg.substr(0, eq);
    std::optional<std::string_view> value;
    if (eq != std::string_view::npos) value = arg.substr(eq + 1);
    const OptionDef* def = FindOption(name);
    if (def == nullptr) throw UsageError("unknown option " + Quoted(arg) + "; see --help");
    if (def->arg == Arg::None && value) Fail(name, "takes no value");
    if (def->arg == Arg::Required && !value) {
      if (i + 1 == args.size()) Fail(name, "needs a value: " + std::string(def->arg_name));
      value = args[++i];
    }
    def->apply(p, name, value);
  }
  if (!p.done) CheckCombination(p.options);
  return p.options;
}

std::string UsageText() {
  constexpr std::size_t kHelpColumn = 30;
  constexpr std::size_t kHelpWidth = 80 - kHelpColumn;
  std::string text =
      "Usage: kuvane-batch [OPTION]... [FILE]\n"
      "Convert a Shift-JIS text file as the KUVANE window does: read FILE (standard input when\n"
      "FILE is absent or -), run the conversions in the order given, write the result to\n"
      "standard output. Every conversion may be given more than once.\n\n";
  for (const OptionDef& def : kOptions) {
    std::string left = "  " + std::string(def.name);
    if (def.arg == Arg::Required) left += (def.name.starts_with("--") ? "=" : " ");
    if (def.arg == Arg::Optional) left += "[=";
    left += def.arg_name;
    if (def.arg == Arg::Optional) left += "]";
    text += left;
    text += left.size() < kHelpColumn ? std::string(kHelpColumn - left.size(), ' ')
                                      : "\n" + std::string(kHelpColumn, ' ');
    // The description wrapped at word boundaries, each line indented to the help column.
    std::string_view help = def.help;
    while (help.size() > kHelpWidth) {
      std::size_t cut = help.rfind(' ', kHelpWidth);
      if (cut == std::string_view::npos) cut = help.find(' ');
      if (cut == std::string_view::npos) break;
      text += std::string(help.substr(0, cut)) + "\n" + std::string(kHelpColumn, ' ');
      help.remove_prefix(cut + 1);
    }
    text += std::string(help) + "\n";
  }
  text +=
      "\nTexts on the command line are in the locale's encoding. The PIN of --encrypt and\n"
      "--restore is asked on the terminal, or read as the first line of standard input.\n"
      "Exit status: 0 on success, 1 when a file fails, 2 on a usage error.\n\n"
      "Example:\n"
      "  kuvane-batch --width=alpha=half,digit=half --expand-tabs=8 --delete-blank-lines \\\n"
      "      -o clean.txt log.txt\n";
  return text;
}

}  // namespace kuvane::batch
