#pragma once

// The option values that persist in KUVANE.INI between runs.

#include <array>
#include <cstdint>
#include <string>

#include "convert/conversion_options.h"
#include "lines/tab_width.h"
#include "platform/profile.h"

namespace kuvane {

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

// Profile names the settings and the deletion lists use, as Shift-JIS bytes; the cipher names
// its own in cipher/cipher.h.
namespace profile_names {
inline constexpr const char kTab[] = "TAB";
inline constexpr const char kTabWidth[] = "TAB\x8C\x85\x90\x94";  // "TAB桁数"
inline constexpr const char kDelList1[] = "DEL_LIST";
inline constexpr const char kDelList2[] = "DEL_LIST2";
inline constexpr const char kDelNull[] = "DEL_NULL";
}  // namespace profile_names

}  // namespace kuvane
