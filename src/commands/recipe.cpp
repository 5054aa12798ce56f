#include "commands/recipe.h"

#include <cerrno>

#include "encoding/transcoder.h"
#include "platform/failure.h"
#include "platform/file_io.h"

namespace kuvane {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::optional<std::string> Convert(std::string_view text, encoding::Encoding from,
                                   encoding::Encoding to) {
  encoding::TranscodeReport report;
  std::string out = encoding::Transcode(text, {from, false}, {to, false}, {}, report);
  // A single problem rejects the whole text, so a partly converted prefix is never used.
  if (report.problem_count != 0) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> RecipeTextToShiftJis(std::string_view text) {
  return Convert(text, encoding::Encoding::Utf8, encoding::Encoding::ShiftJis);
}

std::optional<std::string> ShiftJisToRecipeText(std::string_view text) {
  return Convert(text, encoding::Encoding::ShiftJis, encoding::Encoding::Utf8);
}

PassRequest ParsePassArgument(std::string_view argument, TextConverter to_sjis) {
  // Only the first '=' separates name and value: "--width=alpha=half" gives "--width" and
  // "alpha=half".
  const std::size_t eq = argument.find('=');
  const std::string_view name = argument.substr(0, eq);
  const PassInfo* pass = FindPass(name);
  if (pass == nullptr) {
    if (!argument.starts_with("--")) throw UsageError("not an option: " + Quoted(argument));
    throw UsageError("no conversion " + Quoted(name) + "; a recipe holds conversions alone");
  }
  std::optional<std::string_view> value;
  // "--name=" gives an empty value, which is not the same as no value: it passes the Required test
  // below and is left to the pass's own parser.
  if (eq != std::string_view::npos) value = argument.substr(eq + 1);
  if (pass->value == OptionValue::None && value) FailOption(name, "takes no value");
  if (pass->value == OptionValue::Required && !value)
    FailOption(name, "needs a value: " + std::string(name) + "=" + std::string(pass->value_name));
  return pass->parse(*pass, value, to_sjis);
}

std::vector<PassRequest> ParseRecipe(std::string_view text) {
  // A byte order mark left in place would become part of the first line and spoil its option or
  // '#'.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<PassRequest> passes;
  // Skipped lines are counted too, so the number in an error is the line's place in the file.
  for (int number = 1; !text.empty(); ++number) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a newline; then all the remaining text is taken and the loop ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Blanks before the option are indentation; after it they may belong to a value (a prefix
    // may end in a space), so they are kept.
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    try {
      passes.push_back(ParsePassArgument(line, RecipeTextToShiftJis));
    } catch (const UsageError& e) {
      throw UsageError("line " + std::to_string(number) + ": " + e.what());
    }
  }
  return passes;
}

std::string FormatRecipe(const std::vector<PassRequest>& passes) {
  std::string text = "# kuvane-batch --recipe=FILE runs these conversions in this order.\n";
  for (const PassRequest& pass : passes) text += FormatPass(pass, ShiftJisToRecipeText) + "\n";
  return text;
}

namespace {

// `word` as a POSIX shell reads it back: as it stands when it holds only characters no shell
// treats specially, else in single quotes.
std::string ShellWord(std::string_view word) {
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789-_=,./:+%@") == std::string_view::npos;
  if (plain) return std::string(word);
  // Nothing is special within single quotes except the quote itself, so each one closes the
  // string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty word
  // becomes '' and so still counts as an argument.
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

std::string BatchCommandLine(const std::vector<PassRequest>& passes, std::string_view source) {
  std::string line = "kuvane-batch";
  // Appended piece by piece: `" " + word` trips a false -Wrestrict of GCC 12 at -O3.
  for (const PassRequest& pass : passes)
    line.append(1, ' ').append(ShellWord(FormatPass(pass, ShiftJisToRecipeText)));
  // A source that looks like an option is still read as the file.
  line.append(" -- ").append(ShellWord(source));
  return line;
}

std::vector<PassRequest> ReadRecipe(int fd, const std::string& name) {
  // One byte past the most, so that a longer input is known without reading all of it.
  std::string text(kMostRecipeBytes + 1, '\0');
  std::size_t have = 0;
  while (have < text.size()) {
    const std::size_t n = ReadSome(fd, text.data() + have, text.size() - have, name);
    if (n == 0) break;
    have += n;
  }
  if (have > kMostRecipeBytes)
    throw UsageError(name + ": longer than 1 MiB; a recipe is a short list of options");
  text.resize(have);
  try {
    return ParseRecipe(text);
  } catch (const UsageError& e) {
    throw UsageError(name + ": " + e.what());
  }
}

std::vector<PassRequest> ReadRecipe(const std::filesystem::path& file) {
  // A pipe or a device (a FIFO no one writes, /dev/zero) is refused before a byte is read.
  const FileDescriptor fd = OpenRegularFile(file, "open");
  return ReadRecipe(fd.get(), file.string());
}

void WriteRecipe(const std::filesystem::path& file, const std::vector<PassRequest>& passes) {
  // The text is made before the replacement is begun, so a pass that cannot be spelled throws
  // before the file is involved.
  const std::string text = FormatRecipe(passes);
  AtomicReplace replace(file);
  replace.Write(text.data(), text.size());
  replace.Commit();
}

}  // namespace kuvane
