#pragma once

// A recipe: passes kept in a file to be run again, by kuvane-batch or by the window. One option
// a line, spelled as on the command line ("--width=alpha=half"); blank lines and lines whose
// first character that is not a blank is '#' say nothing. The file is UTF-8 whatever the
// locale, and both the window and kuvane-batch convert its texts here, so that they read it
// alike.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/pass_registry.h"

namespace kuvane {

namespace texts {
// The file dialogs of a recipe, and the caption of what running one says.
inline constexpr const char kRecipeFilter[] = "ﾚｼﾋﾟ (*.recipe)|*.recipe|すべてのﾌｧｲﾙ (*.*)|*.*||";
inline constexpr const char kRunRecipeCaption[] = "レシピを実行";
}  // namespace texts

// The kuvane-batch command line that runs `passes` over `source`, writing the result to
// standard output; every word quoted for a POSIX shell where it needs it. Throws UsageError
// when a text has no form in UTF-8.
std::string BatchCommandLine(const std::vector<PassRequest>& passes, std::string_view source);

// The pass of one option argument, "--name" or "--name=value". Throws UsageError.
PassRequest ParsePassArgument(std::string_view argument, TextConverter to_sjis);

// A recipe's text, UTF-8, in Shift-JIS and back; nullopt when it has no form there.
std::optional<std::string> RecipeTextToShiftJis(std::string_view text);
std::optional<std::string> ShiftJisToRecipeText(std::string_view text);

// The passes of a recipe's text. Throws UsageError "line N: REASON".
std::vector<PassRequest> ParseRecipe(std::string_view text);
// The text of a recipe that gives `passes` again. Throws UsageError when a text has no form in
// UTF-8.
std::string FormatRecipe(const std::vector<PassRequest>& passes);

// The most a recipe may hold: far more than any list of options needs.
inline constexpr std::size_t kMostRecipeBytes = std::size_t{1} << 20;

// The same from and to a file. ReadRecipe takes a regular file only, of at most
// kMostRecipeBytes, and throws FileError, or UsageError "FILE: line N: REASON" (and for a
// longer file); WriteRecipe replaces the file atomically and throws FileError.
std::vector<PassRequest> ReadRecipe(const std::filesystem::path& file);
// A recipe read from the open descriptor `fd` (standard input, say) until its end, `name`
// standing for it in failures; at most kMostRecipeBytes, as a file.
std::vector<PassRequest> ReadRecipe(int fd, const std::string& name);
void WriteRecipe(const std::filesystem::path& file, const std::vector<PassRequest>& passes);

}  // namespace kuvane
