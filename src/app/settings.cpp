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
constexpr char kChgNorm[] = "CHG_NORM";
constexpr char kWindow[] = "WINDOW";
constexpr char kRecentFileList[] = "Recent File List";
constexpr char kSettings[] = "Settings";
constexpr char kPreviewPages[] = "PreviewPages";

constexpr const char* kRecentFileKeys[] = {"File1", "File2", "File3", "File4"};
static_assert(std::size(kRecentFileKeys) ==
              std::tuple_size_v<decltype(FrameworkSettings::recent_files)>);

// Where a setting lives in ConversionSettings: a member, a member of a member group, or an
// element of an array member.
using FieldRef = std::int16_t& (*)(ConversionSettings&);
template <auto kMember>
std::int16_t& Field(ConversionSettings& s) {
  return s.*kMember;
}
template <auto kGroup, auto kMember>
std::int16_t& Field(ConversionSettings& s) {
  return (s.*kGroup).*kMember;
}
template <auto kArray, std::size_t kIndex>
std::int16_t& Element(ConversionSettings& s) {
  return (s.*kArray)[kIndex];
}

enum class Stored {
  AtExit,       // written by SaveSettings
  ByItsDialog,  // written by its own command as the dialog closes, never at exit
};

struct Setting {
  const char* section;
  const char* key;
  std::int16_t default_value;
  Stored stored;
  FieldRef field;
};

using namespace profile_names;

// Every stored setting once, in the order of the file: loading reads them all, saving writes those
// stored at exit. A new setting is one member of ConversionSettings and one line here.
constexpr Setting kStoredSettings[] = {
    {kTab, kTabWidth, kDefaultTabWidth, Stored::AtExit, Field<&ConversionSettings::TabWidth>},
    {kAlpha, kUpLow, 0, Stored::AtExit, Field<&ConversionSettings::CaseMode>},
    {kChgStr, "HIRAGANA", 0, Stored::AtExit,
     Field<&ConversionSettings::WidthOptions, &WidthGroupOptions::hiragana>},
    {kChgStr, "KATAKANA", 0, Stored::AtExit,
     Field<&ConversionSettings::WidthOptions, &WidthGroupOptions::katakana>},
    {kChgStr, "ALPH", 0, Stored::AtExit,
     Field<&ConversionSettings::WidthOptions, &WidthGroupOptions::alpha>},
    {kChgStr, "NO", 0, Stored::AtExit,
     Field<&ConversionSettings::WidthOptions, &WidthGroupOptions::digit>},
    {kChgStr, "KIGOU", 0, Stored::AtExit,
     Field<&ConversionSettings::WidthOptions, &WidthGroupOptions::other>},
    {kChgKigou, "SW1", 0, Stored::AtExit, Element<&ConversionSettings::SymbolOptions, 0>},
    {kChgKigou, "SW2", 0, Stored::AtExit, Element<&ConversionSettings::SymbolOptions, 1>},
    {kChgKigou, "SW3", 0, Stored::AtExit, Element<&ConversionSettings::SymbolOptions, 2>},
    {kChgKigou, "SW4", 0, Stored::AtExit, Element<&ConversionSettings::SymbolOptions, 3>},
    {kChgKigou, "SW5", 0, Stored::AtExit, Element<&ConversionSettings::SymbolOptions, 4>},
    {kChgKigou, "SW6", 0, Stored::AtExit, Element<&ConversionSettings::SymbolOptions, 5>},
    {kChgKigou, "SW7", 0, Stored::AtExit, Element<&ConversionSettings::SymbolOptions, 6>},
    {kChgHiragana, "SW1", 0, Stored::AtExit, Field<&ConversionSettings::KanaMode>},
    {kChgNorm, "JIS_WIDTH", 0, Stored::AtExit, Field<&ConversionSettings::JisWidth>},
    {kChgNorm, "DASH_KANA", 1, Stored::AtExit,
     Field<&ConversionSettings::Dashes, &DashOptions::kana>},
    {kChgNorm, "DASH_NO", 1, Stored::AtExit,
     Field<&ConversionSettings::Dashes, &DashOptions::digits>},
    {kChgNorm, "DASH_JOIN", 0, Stored::AtExit,
     Field<&ConversionSettings::Dashes, &DashOptions::join>},
    {kDelList1, kDelNull, 0, Stored::ByItsDialog, Field<&ConversionSettings::DelNullOption1>},
    {kDelList2, kDelNull, 0, Stored::ByItsDialog, Field<&ConversionSettings::DelNullOption2>},
};

struct WindowKey {
  const char* key;
  int WindowRect::*field;
};
constexpr WindowKey kWindowKeys[] = {
    {"LEFT", &WindowRect::left},
    {"TOP", &WindowRect::top},
    {"RIGHT", &WindowRect::right},
    {"BOTTOM", &WindowRect::bottom},
};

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

PrivateProfile::Value IntValue(const char* section, const char* key, std::int64_t value) {
  return {section, key, PrivateProfile::FormatInt(value)};
}

}  // namespace

void LoadSettings(const PrivateProfile& file, ConversionSettings& settings) {
  const PrivateProfile::Snapshot profile = file.Read();
  for (const Setting& setting : kStoredSettings) {
    setting.field(settings) =
        ReadInt<std::int16_t>(profile, setting.section, setting.key, setting.default_value);
  }
}

void SaveSettings(PrivateProfile& profile, const ConversionSettings& settings,
                  const WindowRect& window) {
  ConversionSettings fields = settings;  // the table reaches the fields through writable refs
  std::vector<PrivateProfile::Value> values;
  for (const Setting& setting : kStoredSettings) {
    if (setting.stored != Stored::AtExit) continue;
    values.push_back(IntValue(setting.section, setting.key, setting.field(fields)));
  }
  for (const WindowKey& key : kWindowKeys) {
    values.push_back(IntValue(kWindow, key.key, window.*key.field));
  }
  // One rewrite: the run's settings reach the file whole or not at all.
  profile.Write(values);
}

WindowRect LoadWindowRect(const PrivateProfile& file) {
  const PrivateProfile::Snapshot profile = file.Read();
  const WindowRect defaults;
  WindowRect rect;
  for (const WindowKey& key : kWindowKeys) {
    rect.*key.field = ReadInt<int>(profile, kWindow, key.key, defaults.*key.field);
  }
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
