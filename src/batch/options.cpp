#include "batch/options.h"

#include <span>

namespace kuvane::batch {
namespace {

struct Parser {
  Options options;
  TextConverter to_sjis;
  bool output_seen = false;
  bool cipher_seen = false;
  bool done = false;  // --help or --version ended the parse
};

// The options that are not passes.
struct OptionDef {
  std::string_view name;
  OptionValue value;
  std::string_view value_name;  // shown in the help text
  std::string_view help;
  void (*apply)(Parser&, std::string_view name, std::optional<std::string_view> value);
};

void ApplyCipher(Parser& p, std::string_view name, std::optional<std::string_view>) {
  if (p.cipher_seen) FailOption(name, "--encrypt and --restore may be given only once");
  p.cipher_seen = true;
  p.options.action = name == "--encrypt" ? Action::Encrypt : Action::Restore;
}

void ApplyOutput(Parser& p, std::string_view name, std::optional<std::string_view> value) {
  if (p.output_seen) FailOption(name, "given more than once");
  if (value->empty()) FailOption(name, "the file name is empty");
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

using V = OptionValue;
const OptionDef kOptions[] = {
    {"--encrypt", V::None, "", "encrypt FILE in place; the PIN is asked for", ApplyCipher},
    {"--restore", V::None, "", "restore FILE in place; the PIN is asked for", ApplyCipher},
    {"-o", V::Required, "FILE", "write the result to FILE", ApplyOutput},
    {"--in-place", V::None, "", "write the result back over FILE", ApplyInPlace},
    {"--help", V::None, "", "show this help and exit", ApplyHelp},
    {"--version", V::None, "", "show the version and exit", ApplyVersion},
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
    if (!o.passes.empty()) FailOption(option, "cannot be combined with conversions");
    if (o.output) FailOption(option, "cannot be combined with -o (the file is changed in place)");
    if (from_stdin) FailOption(option, "needs a FILE; standard input cannot be changed in place");
    return;
  }
  if (o.output && o.in_place) FailOption("-o", "cannot be combined with --in-place");
  if (o.in_place && from_stdin) FailOption("--in-place", "needs a FILE");
}

// One entry of the help text: the option, its value, and the description wrapped at word
// boundaries, each line indented to the help column.
void AppendHelp(std::string& text, std::string_view name, OptionValue value,
                std::string_view value_name, std::string_view help) {
  constexpr std::size_t kHelpColumn = 30;
  constexpr std::size_t kHelpWidth = 80 - kHelpColumn;
  std::string left = "  " + std::string(name);
  if (value == V::Required) left += (name.starts_with("--") ? "=" : " ");
  if (value == V::Optional) left += "[=";
  left += value_name;
  if (value == V::Optional) left += "]";
  text += left;
  text += left.size() < kHelpColumn ? std::string(kHelpColumn - left.size(), ' ')
                                    : "\n" + std::string(kHelpColumn, ' ');
  while (help.size() > kHelpWidth) {
    std::size_t cut = help.rfind(' ', kHelpWidth);
    if (cut == std::string_view::npos) cut = help.find(' ');
    if (cut == std::string_view::npos) break;
    text += std::string(help.substr(0, cut)) + "\n" + std::string(kHelpColumn, ' ');
    help.remove_prefix(cut + 1);
  }
  text += std::string(help) + "\n";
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
    const PassInfo* pass = FindPass(name);
    const OptionDef* def = pass == nullptr ? FindOption(name) : nullptr;
    if (pass == nullptr && def == nullptr) throw UsageError("unknown option " + Quoted(arg));
    const OptionValue takes = pass != nullptr ? pass->value : def->value;
    if (takes == V::None && value) FailOption(name, "takes no value");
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
  if (!p.done) CheckCombination(p.options);
  return p.options;
}

std::string UsageText() {
  std::string text =
      "Usage: kuvane-batch [OPTION]... [FILE]\n"
      "Convert a Shift-JIS text file as the KUVANE window does: read FILE (standard input when\n"
      "FILE is absent or -), run the conversions in the order given, write the result to\n"
      "standard output. Every conversion may be given more than once.\n\n";
  for (const PassInfo& pass : Passes())
    AppendHelp(text, pass.option, pass.value, pass.value_name, pass.help);
  for (const OptionDef& def : kOptions)
    AppendHelp(text, def.name, def.value, def.value_name, def.help);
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
