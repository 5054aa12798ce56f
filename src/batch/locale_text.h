#pragma once

// Command-line texts arrive in the locale's encoding; file contents and list entries are
// Shift-JIS, so a text is converted before it is compared with them.

#include <optional>
#include <string>
#include <string_view>

namespace kuvane::batch {

// Converts `text` from the encoding named `from_codeset` (an iconv name) to Shift-JIS as code
// page 932 spells it. nullopt when a character has no Shift-JIS form or the text is not valid
// in `from_codeset`.
std::optional<std::string> ConvertToShiftJis(std::string_view text, const char* from_codeset);

// The other way: Shift-JIS `text` in the encoding named `to_codeset`; nullopt when a character
// has no form there or `text` is not valid Shift-JIS.
std::optional<std::string> ConvertFromShiftJis(std::string_view text, const char* to_codeset);

// The same from the encoding of the current locale (setlocale(LC_ALL, "") must have run).
std::optional<std::string> LocaleToShiftJis(std::string_view text);
std::optional<std::string> LocaleFromShiftJis(std::string_view text);

// `text` with every byte that is not part of a valid character of the current locale, and every
// control character but the tab (the bidirectional marks and overrides among them), written as
// \xHH, so that a message shows what a file name or an argument holds without the terminal
// taking it as text or as a command, or showing it in another order.
std::string EscapeForLocale(std::string_view text);

// A file name on a line of its own, as --check and --diff print it: as it is when it shows as
// itself, else escaped as EscapeForLocale does, its quotes and backslashes escaped as \" and
// \\, within double quotes. So a name shows on one line, and two names never show the same.
std::string QuoteNameForLocale(std::string_view name);

}  // namespace kuvane::batch
