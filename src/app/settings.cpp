#include "app/settings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace kuvane {
namespace {

constexpr char kAlpha[] = "ALPHA";
constexpr char kUpLow[] = "UP_LOW";
constexpr char kChgStr[] = "CHG_STR";
constexpr char kChgKigou[] = "CHG_KIGOU";
constexpr char kChgHiragana[] = "CHG_HIRAGANA";
constexpr char kWindow[] = "WINDOW";
constexpr char kRecentFileList[] = "Recent File List";
constexpr char kSettings[] = "Settings";
constexpr char kPreviewPages[] = "PreviewPages";

constexpr const char* kSwitchKeys[] = {"SW1", "SW2", "SW3", "SW4", "SW5", "SW6", "SW7"};
constexpr const char* kRecentFileKeys[] = {"File1", "File2", "File3", "File4"};
static_assert(std::size(kSwitchKeys) ==
              std::tuple_size_v<decltype(ConversionSettings::SymbolOptions)>);
static_assert(std::size(kRecentFileKeys) ==
              std::tuple_size_v<decltype(FrameworkSettings::recent_files)>);

// The fields are 16-bit: a stored number outside that range is as unusable as text that is no
// number at all, so it reads as the default too.
template <typename T>
T ReadInt(const PrivateProfile::Snapshot& profile, const char* section, const char* key,
          T default_value) {
  const std::int64_t value = profile.GetInt(section, key, default_value);
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) {
    return default_value;
  }
  return static_cast<T>(value);
}

std::int16_t Read16(const PrivateProfile::Snapshot& profile, const char* section, const char* key,
                    std::int16_t default_value = 0) {
  return ReadInt<std::int16_t>(profile, section, key, default_value);
}

PrivateProfile::Value IntValue(const char* section, const char* key, std::int64_t value) {
  return {section, key, PrivateProfile::FormatInt(value)};
}

}  // namespace

void LoadSettings(const PrivateProfile& file, ConversionSettings& settings) {
  using namespace profile_names;
  const PrivateProfile::Snapshot profile = file.Read();
  settings.TabWidth = Read16(profile, kTab, kTabWidth, 4);
  settings.CaseMode = Read16(profile, kAlpha, kUpLow);
  settings.WidthOptions.hiragana = Read16(profile, kChgStr, "HIRAGANA");
  settings.WidthOptions.katakana = Read16(profile, kChgStr, "KATAKANA");
  settings.WidthOptions.alpha = Read16(profile, kChgStr, "ALPH");
  settings.WidthOptions.digit = Read16(profile, kChgStr, "NO");
  settings.WidthOptions.other = Read16(profile, kChgStr, "KIGOU");
  for (std::size_t i = 0; i < settings.SymbolOptions.size(); ++i) {
    settings.SymbolOptions[i] = Read16(profile, kChgKigou, kSwitchKeys[i]);
  }
  settings.KanaMode = Read16(profile, kChgHiragana, "SW1");
  settings.DelNullOption1 = Read16(profile, kDelList1, kDelNull);
  settings.DelNullOption2 = Read16(profile, kDelList2, kDelNull);
}

void SaveSettings(PrivateProfile& profile, const ConversionSettings& settings,
                  const WindowRect& window) {
  using namespace profile_names;
  const ConversionSettings& s = settings;
  const WidthGroupOptions& w = s.WidthOptions;
  const auto& sw = s.SymbolOptions;
  // One rewrite: the run's settings reach the file whole or not at all.
  profile.Write({
      IntValue(kTab, kTabWidth, s.TabWidth),      IntValue(kAlpha, kUpLow, s.CaseMode),
      IntValue(kChgStr, "HIRAGANA", w.hiragana),  IntValue(kChgStr, "KATAKANA", w.katakana),
      IntValue(kChgStr, "ALPH", w.alpha),         IntValue(kChgStr, "NO", w.digit),
      IntValue(kChgStr, "KIGOU", w.other),        IntValue(kChgKigou, kSwitchKeys[0], sw[0]),
      IntValue(kChgKigou, kSwitchKeys[1], sw[1]), IntValue(kChgKigou, kSwitchKeys[2], sw[2]),
      IntValue(kChgKigou, kSwitchKeys[3], sw[3]), IntValue(kChgKigou, kSwitchKeys[4], sw[4]),
      IntValue(kChgKigou, kSwitchKeys[5], sw[5]), IntValue(kChgKigou, kSwitchKeys[6], sw[6]),
      IntValue(kChgHiragana, "SW1", s.KanaMode),  IntValue(kWindow, "LEFT", window.left),
      IntValue(kWindow, "TOP", window.top),       IntValue(kWindow, "RIGHT", window.right),
      IntValue(kWindow, "BOTTOM", window.bottom),
  });
}

WindowRect LoadWindowRect(const PrivateProfile& file) {
  const PrivateProfile::Snapshot profile = file.Read();
  const WindowRect defaults;
  WindowRect rect;
  rect.left = ReadInt<int>(profile, kWindow, "LEFT", defaults.left);
  rect.top = ReadInt<int>(profile, kWindow, "TOP", defaults.top);
  rect.right = ReadInt<int>(profile, kWindow, "RIGHT", defaults.right);
  rect.bottom = ReadInt<int>(profile, kWindow, "BOTTOM", defaults.bottom);
  return rect;
}

FrameworkSettings LoadFrameworkSettings(const PrivateProfile& file) {
  const PrivateProfile::Snapshot profile = file.Read();
  FrameworkSettings settings;
  for (std::size_t i = 0; i < settings.recent_files.size(); ++i) {
    settings.recent_files[i] = profile.GetString(kRecentFileList, kRecentFileKeys[i], "");
  }
  settings.preview_pages = profile.GetInt(kSettings, kPreviewPages, 0);
  return settings;
}

void SaveFrameworkSettings(PrivateProfile& profile, const FrameworkSettings& settings) {
  std::vector<PrivateProfile::Value> values;
  for (std::size_t i = 0; i < settings.recent_files.size(); ++i) {
    if (settings.recent_files[i].empty()) break;
    values.push_back({kRecentFileList, kRecentFileKeys[i], settings.recent_files[i]});
  }
  if (settings.preview_pages != 0) {
    values.push_back({kSettings, kPreviewPages, PrivateProfile::FormatInt(settings.preview_pages)});
  }
  profile.Write(values);  // nothing to write leaves the file as it is
}

}  // namespace kuvane
