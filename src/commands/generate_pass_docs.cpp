// Writes kuvane-batch's manual page and bash completion from their templates, with the passes'
// parts taken from the command table, so that a pass is documented where it is declared.
//
// Usage: kuvane-pass-docs MAN_TEMPLATE MAN_OUT COMPLETION_TEMPLATE COMPLETION_OUT
// A template line that is exactly a marker below is replaced by the text generated for it.

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "commands/pass_registry.h"

namespace kuvane {
namespace {

constexpr std::string_view kManualPasses = R"(.\" kuvane-docs: passes)";
constexpr std::string_view kManualOptionalValues = R"(.\" kuvane-docs: optional values)";
constexpr std::string_view kCompletionPasses = "# kuvane-docs: passes";

// An option as the manual page writes it: every hyphen as \-.
std::string Roff(std::string_view option) {
  std::string text;
  for (char c : option) {
    if (c == '-') text += '\\';
    text += c;
  }
  return text;
}

// Each pass's entry, in the order of the help text.
std::string ManualPasses() {
  std::string text;
  for (const PassInfo& pass : Passes()) text.append(".TP\n").append(pass.manual);
  return text;
}

// ".BR \-\-a ,", ".B \-\-b", "and", ".BR \-\-c ,": the passes whose value is optional, as the
// sentence that names them lists them.
std::string ManualOptionalValues() {
  std::vector<std::string_view> options;
  for (const PassInfo& pass : Passes())
    if (pass.value == OptionValue::Optional) options.push_back(pass.option);
  std::string text;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const bool before_and = options.size() > 1 && i + 2 == options.size();
    if (before_and) {
      text += ".B " + Roff(options[i]) + "\nand\n";
    } else {
      text += ".BR " + Roff(options[i]) + " ,\n";
    }
  }
  return text;
}

std::string Join(const std::vector<std::string>& words, std::string_view between) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += between;
    text += word;
  }
  return text;
}

// "_kuvane_batch_modes_width" for --width.
std::string ModesFunction(std::string_view option) {
  std::string name = "_kuvane_batch_modes_";
  for (char c : option.substr(2)) name += c == '-' ? '_' : c;
  return name;
}

// A function that echoes the modes of one name of a pair list; names of the same modes share
// one case.
std::string ModesOf(const PassInfo& pass, const ValueWords& words) {
  std::string text = ModesFunction(pass.option) + "()\n{\n    case $1 in\n";
  for (std::size_t i = 0; i < words.words.size();) {
    std::size_t end = i + 1;
    while (end < words.words.size() && words.modes[end] == words.modes[i]) ++end;
    const std::vector<std::string> names(words.words.begin() + static_cast<std::ptrdiff_t>(i),
                                         words.words.begin() + static_cast<std::ptrdiff_t>(end));
    text += "        " + Join(names, " | ") + ") echo \"" + Join(words.modes[i], " ") + "\" ;;\n";
    i = end;
  }
  return text + "    esac\n}\n";
}

// The pass options the completion offers and how it completes their values.
std::string CompletionPasses() {
  std::vector<std::string> candidates, joined, texts, pairs;
  std::string values, modes;
  for (const PassInfo& pass : Passes()) {
    const std::string option(pass.option);
    if (pass.value != OptionValue::Required) candidates.push_back(option);
    if (pass.value != OptionValue::None) candidates.push_back(option + "=");
    if (pass.value == OptionValue::None) continue;
    const ValueWords words = pass.words != nullptr ? pass.words() : ValueWords{};
    if (pass.value == OptionValue::Required)
      (words.form == ValueWords::Form::Text ? texts : joined).push_back(option);
    const std::string arm = "        " + option + "=) ";
    switch (words.form) {
      case ValueWords::Form::Text:
        break;
      case ValueWords::Form::Words:
        values += arm + "for v in " + Join(words.words, " ") +
                  "; do _kuvane_batch_cands+=(\"$1$v\"); done ;;\n";
        break;
      case ValueWords::Form::Pairs:
        pairs.push_back(option);
        values += arm + "_kuvane_batch_pairs \"$1\" \"$2\" \"" + Join(words.words, " ") + "\" " +
                  ModesFunction(pass.option) + " ;;\n";
        modes += "\n" + ModesOf(pass, words);
        break;
      case ValueWords::Form::List:
        values += arm + "_kuvane_batch_list \"$1\" \"$2\" \"" + Join(words.words, " ") + "\" " +
                  words.alone + " ;;\n";
        break;
    }
  }
  std::string text = "# The pass options, generated from kuvane-batch's table of passes.\n";
  text += "_kuvane_batch_pass_candidates=(" + Join(candidates, " ") + ")\n";
  text += "# Those whose value may stand as an argument of its own, and those whose value is a\n";
  text += "# free text, which nothing completes.\n";
  text += "_kuvane_batch_pass_joined=\" " + Join(joined, " ") + " \"\n";
  text += "_kuvane_batch_pass_texts=\" " + Join(texts, " ") + " \"\n";
  text += "# Those whose value is a list of pairs: another pair may follow, so no space yet.\n";
  text += "_kuvane_batch_pass_pairs=\" " + Join(pairs, " ") + " \"\n";
  text += modes;
  text +=
      "\n# Candidates for the value of the pass option $1 (\"--case=\"), $2 what follows it so\n";
  text += "# far.\n_kuvane_batch_pass_values()\n{\n    local v\n    case $1 in\n";
  text += values;
  text += "    esac\n}\n";
  return text;
}

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `source` with each marker line replaced by its text; every marker must stand in it once.
std::string Fill(const char* path, const std::map<std::string_view, std::string>& parts) {
  const std::string source = ReadFile(path);
  std::istringstream lines(source);
  std::map<std::string_view, int> seen;
  std::string out, line;
  while (std::getline(lines, line)) {
    const auto part = parts.find(line);
    if (part == parts.end()) {
      out += line + "\n";
    } else {
      out += part->second;
      ++seen[part->first];
    }
  }
  for (const auto& [marker, text] : parts)
    if (seen[marker] != 1)
      throw std::runtime_error(std::string(path) + ": the line " + std::string(marker) +
                               " must stand once");
  return out;
}

void WriteFile(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + path);
}

}  // namespace
}  // namespace kuvane

int main(int argc, char** argv) {
  using namespace kuvane;
  if (argc != 5) {
    std::cerr << "usage: " << argv[0]
              << " MAN_TEMPLATE MAN_OUT COMPLETION_TEMPLATE COMPLETION_OUT\n";
    return 2;
  }
  try {
    WriteFile(argv[2], Fill(argv[1], {{kManualPasses, ManualPasses()},
                                      {kManualOptionalValues, ManualOptionalValues()}}));
    WriteFile(argv[4], Fill(argv[3], {{kCompletionPasses, CompletionPasses()}}));
  } catch (const std::exception& e) {
    std::cerr << argv[0] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
