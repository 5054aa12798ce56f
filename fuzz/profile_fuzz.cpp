// The profile reader over arbitrary file contents, and one write into it. Properties:
// - a snapshot answers as the file does;
// - an integer is read exactly when the stored text is a decimal that fits 64 bits;
// - a write that is refused leaves the file byte for byte; one that is done reads back, leaves
//   every other value and every other line as it was, and doing it again changes nothing;
// - the settings, the window rectangle and the deletion lists load from anything.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/settings.h"
#include "fuzz_support.h"
#include "lines/deletion_list.h"
#include "platform/profile.h"

using namespace kuvane;
using namespace kuvane::fuzz;

namespace {

const std::string& ProfilePath() {
  static const std::string path =
      "/dev/shm/kuvane-fuzz-profile-" + std::to_string(::getpid()) + "/KUVANE.INI";
  return path;
}

void Store(const std::string& bytes) {
  std::ofstream out(ProfilePath(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FUZZ_CHECK(out.good());
}

std::string Load() {
  std::ifstream in(ProfilePath(), std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The file's lines as the reader splits them: at LF, a CR before it dropped.
std::vector<std::string> LinesOfProfile(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view text = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    lines.emplace_back(text);
  }
  return lines;
}

std::optional<std::int64_t> Decimal(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.front() == '-' || t.front() == '+') {
    if (t.size() < 2 || t.front() != '-' || t[1] < '0' || t[1] > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (error != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

std::string Fold(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return folded;
}

// No stored value can hold a line break, so this default tells "missing" apart.
constexpr std::string_view kMissing = "\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool made = [] {
    const std::string& p = ProfilePath();
    return ::mkdir(p.substr(0, p.rfind('/')).c_str(), 0700) == 0 || errno == EEXIST;
  }();
  FUZZ_CHECK(made);
  Input in(data, size);
  struct Probe {
    std::string section;
    std::string key;
  };
  std::vector<Probe> probes;
  for (int i = 0; i < 3; ++i) {
    std::string section = in.Field(12);
    std::string key = in.Field(12);
    probes.push_back({std::move(section), std::move(key)});
  }
  probes.push_back({"DEL_LIST", "COUNT"});
  probes.push_back({"TAB", "TAB\x8C\x85\x90\x94"});
  const std::string value = in.Field(16);
  const std::string original(in.Rest());
  Store(original);

  PrivateProfile profile(ProfilePath());
  const PrivateProfile::Snapshot snapshot = profile.Read();
  std::vector<std::string> before;
  for (const Probe& p : probes) {
    const std::string s = profile.GetString(p.section, p.key, kMissing);
    FUZZ_CHECK(snapshot.GetString(p.section, p.key, kMissing) == s);
    const std::int64_t n = profile.GetInt(p.section, p.key, -7);
    FUZZ_CHECK(snapshot.GetInt(p.section, p.key, -7) == n);
    const std::optional<std::int64_t> parsed = s == kMissing ? std::nullopt : Decimal(s);
    FUZZ_CHECK(n == parsed.value_or(-7));
    before.push_back(s);
  }

  ConversionSettings settings;
  LoadSettings(profile, settings);
  (void)LoadWindowRect(profile);
  (void)LoadFrameworkSettings(profile);
  FUZZ_CHECK(ReadDeletionList(profile, "DEL_LIST").size() <= 32767);

  const Probe& target = probes[0];
  try {
    profile.WriteString(target.section, target.key, value);
  } catch (const std::invalid_argument&) {
    FUZZ_CHECK(Load() == original);
    return 0;
  }
  FUZZ_CHECK(profile.GetString(target.section, target.key, kMissing) == value);
  for (std::size_t i = 1; i < probes.size(); ++i) {
    const Probe& p = probes[i];
    if (Fold(p.section) == Fold(target.section) && Fold(p.key) == Fold(target.key)) continue;
    FUZZ_CHECK(profile.GetString(p.section, p.key, kMissing) == before[i]);
  }
  // One line changed, or a key (and maybe its section header) added; the rest as it was.
  const std::string written = Load();
  const std::vector<std::string> old_lines = LinesOfProfile(original);
  const std::vector<std::string> new_lines = LinesOfProfile(written);
  std::size_t prefix = 0;
  while (prefix < old_lines.size() && prefix < new_lines.size() &&
         old_lines[prefix] == new_lines[prefix]) {
    ++prefix;
  }
  std::size_t suffix = 0;
  while (suffix < old_lines.size() - prefix && suffix < new_lines.size() - prefix &&
         old_lines[old_lines.size() - 1 - suffix] == new_lines[new_lines.size() - 1 - suffix]) {
    ++suffix;
  }
  FUZZ_CHECK(old_lines.size() - prefix - suffix <= 1);
  FUZZ_CHECK(new_lines.size() - prefix - suffix <= 2);
  profile.WriteString(target.section, target.key, value);
  FUZZ_CHECK(Load() == written);
  return 0;
}
