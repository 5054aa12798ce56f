#pragma once

// The option values that persist in KUVANE.INI between runs.

#include <array>
#include <cstdint>
#include <string>

#include "platform/profile.h"

namespace kuvane {

// The width conversion's choice for each character group, 0 leaving the group alone.
struct WidthGroupOptions {
  std::int16_t hiragana = 0;
  std::int16_t katakana = 0;
  std::int16_t alpha = 0;
  std::int16_t digit = 0;
  std::int16_t other = 0;
  bool operator==(const WidthGroupOptions&) const = default;
};

// The symbol conversion's choice for each of the groups 1 to 7.
using SymbolGroupOptions = std::array<std::int16_t, 7>;

// The dash conversion's rules, each 0 for off and any other value for on.
struct DashOptions {
  std::int16_t kana = 0;    // a hyphen after kana becomes the long-vowel mark
  std::int16_t digits = 0;  // a dash between digits becomes a hyphen
  std::int16_t join = 0;    // a run of long-vowel marks after kana becomes one
  bool operator==(const DashOptions&) const = default;
};

// The tab width of a profile that holds none, and the width that stands in for a stored width
// below 1, which gives no tab stops.
inline constexpr std::int16_t kDefaultTabWidth = 4;

// Every field is stored in KUVANE.INI; settings.cpp lists each one's section, key and default,
// and LoadSettings reads them all.
struct ConversionSettings {
  std::int16_t TabWidth = 0;  // kDefaultTabWidth once loaded
  WidthGroupOptions WidthOptions;
  SymbolGroupOptions SymbolOptions{};
  std::int16_t CaseMode = 0;
  std::int16_t KanaMode = 0;
  std::int16_t JisWidth = 0;  // letters and digits of vendor characters: 0 half, other full
  DashOptions Dashes;
  std::int16_t DelNullOption1 = 0;  // stored by the list's own command, not at exit
  std::int16_t DelNullOption2 = 0;
  bool operator==(const ConversionSettings&) const = default;
};

// The tab width the expansion and the viewer use; the stored value itself is kept.
inline int EffectiveTabWidth(int tab_width) { return tab_width < 1 ? kDefaultTabWidth : tab_width; }

// The main window's outer rectangle in screen pixels, section "WINDOW".
struct WindowRect {
  int left = 0;
  int top = 0;
  int right = 620;
  int bottom = 380;
  bool operator==(const WindowRect&) const = default;
};

// The framework's own keys, read at start-up and written back at exit unchanged.
struct FrameworkSettings {
  std::array<std::string, 4> recent_files;  // "Recent File List"/"File1".."File4"
  std::int64_t preview_pages = 0;           // "Settings"/"PreviewPages"
};

// Reads every field, in the profile's order; a missing key, a missing file or a value that is
// not a 16-bit decimal integer gives the field's default.
void LoadSettings(const PrivateProfile& profile, ConversionSettings& settings);
// Writes every field but the two "DEL_NULL" options, in the profile's order, and then the window
// rectangle, in one rewrite of the file.
void SaveSettings(PrivateProfile& profile, const ConversionSettings& settings,
                  const WindowRect& window);

WindowRect LoadWindowRect(const PrivateProfile& profile);

FrameworkSettings LoadFrameworkSettings(const PrivateProfile& profile);
// The recent files in order up to the first empty one; "PreviewPages" only when not 0.
void SaveFrameworkSettings(PrivateProfile& profile, const FrameworkSettings& settings);

// Profile names the program uses, as Shift-JIS bytes.
namespace profile_names {
inline constexpr const char kTab[] = "TAB";
inline constexpr const char kTabWidth[] = "TAB\x8C\x85\x90\x94";  // "TAB桁数"
inline constexpr const char kDelList1[] = "DEL_LIST";
inline constexpr const char kDelList2[] = "DEL_LIST2";
inline constexpr const char kDelNull[] = "DEL_NULL";
inline constexpr const char kCipher[] = "CIPHER";
inline constexpr const char kKeyAddend[] = "KEY_ADDEND";
}  // namespace profile_names

}  // namespace kuvane
