#pragma once

// The option values that persist in KUVANE.INI between runs.

#include <array>
#include <cstdint>
#include <string>

#include "platform/profile.h"

namespace kuvane {

struct WidthGroupOptions {  // "CHG_STR"
  std::int16_t hiragana = 0;  // "HIRAGANA"
  std::int16_t katakana = 0;  // "KATAKANA"
  std::int16_t alpha = 0;     // "ALPH"
  std::int16_t digit = 0;     // "NO"
  std::int16_t other = 0;     // "KIGOU"
};

struct ConversionSettings {
  std::int16_t TabWidth = 0;  // "TAB"/"TAB桁数", default 4 once loaded
  WidthGroupOptions WidthOptions;
  std::array<std::int16_t, 7> SymbolOptions{};  // "CHG_KIGOU"/"SW1".."SW7"
  std::int16_t CaseMode = 0;                    // "ALPHA"/"UP_LOW"
  std::int16_t KanaMode = 0;                    // "CHG_HIRAGANA"/"SW1"
  std::int16_t DelNullOption1 = 0;              // "DEL_LIST"/"DEL_NULL"
  std::int16_t DelNullOption2 = 0;              // "DEL_LIST2"/"DEL_NULL"
};

// The tab width the expansion and the viewer use: a stored width below 1 gives no tab stops, so
// 4 stands in for it (the stored value itself is kept).
inline int EffectiveTabWidth(std::int16_t tab_width) { return tab_width < 1 ? 4 : tab_width; }

// The main window's outer rectangle in screen pixels, section "WINDOW".
struct WindowRect {
  int left = 0;
  int top = 0;
  int right = 620;
  int bottom = 380;
};

// The framework's own keys, read at start-up and written back at exit unchanged.
struct FrameworkSettings {
  std::array<std::string, 4> recent_files;  // "Recent File List"/"File1".."File4"
  std::int64_t preview_pages = 0;           // "Settings"/"PreviewPages"
};

// Reads every field, in the profile's order; a missing key, a missing file or a value that is
// not a 16-bit decimal integer gives the field's default.
void LoadSettings(const PrivateProfile& profile, ConversionSettings& settings);
// Writes the fifteen fields and then the window rectangle; never the two "DEL_NULL" keys.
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
