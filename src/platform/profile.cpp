#include "platform/profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "platform/shift_jis.h"

namespace kuvane {
namespace {

constexpr std::string_view kBlanks = " \t";

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Names compare without regard to ASCII case, but a double-byte character is compared exactly:
// its trail byte may be an ASCII letter, and folding it would make two different characters equal.
// Two names are the same name when their folded forms are equal.
std::string FoldName(std::string_view name) {
  std::string folded(name);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (IsLeadByte(folded[i])) {
      ++i;
    } else {
      folded[i] = FoldAscii(folded[i]);
    }
  }
  return folded;
}

// The first `c` that is not the trail byte of a double-byte character ("]" can be one).
std::size_t FindSingleByte(std::string_view s, char c, std::size_t from) {
  for (std::size_t i = from; i < s.size(); ++i) {
    if (IsLeadByte(s[i])) {
      ++i;
    } else if (s[i] == c) {
      return i;
    }
  }
  return std::string_view::npos;
}

// Blanks are never trail bytes, so trimming them cannot split a character.
std::string_view TrimBlanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

std::optional<std::int64_t> ParseDecimal(std::string_view text) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (magnitude > kMax + (negative ? 1 : 0)) return std::nullopt;
  if (!negative) return static_cast<std::int64_t>(magnitude);
  // -2^63 has no positive counterpart, so negate in unsigned arithmetic.
  return static_cast<std::int64_t>(~magnitude + 1);
}

// One line of the file, without its line end. Lines that are neither a section header nor a key
// (comments, blank lines, anything unreadable) are kept as opaque text.
struct Line {
  enum class Kind { kOther, kSection, kKey };

  std::string text;
  Kind kind = Kind::kOther;
  std::size_t name_pos = 0;
  std::size_t name_size = 0;
  std::size_t value_pos = 0;  // keys only: the byte after "="

  std::string_view Name() const { return std::string_view(text).substr(name_pos, name_size); }
  std::string_view Value() const { return std::string_view(text).substr(value_pos); }
};

Line Classify(std::string text) {
  Line line{std::move(text)};
  const std::string_view t = line.text;
  const std::size_t start = t.find_first_not_of(kBlanks);
  if (start == std::string_view::npos || t[start] == ';') return line;
  auto set_name = [&](std::size_t begin, std::size_t end) {
    const std::string_view name = TrimBlanks(t.substr(begin, end - begin));
    line.name_pos = name.empty() ? begin : static_cast<std::size_t>(name.data() - t.data());
    line.name_size = name.size();
  };
  if (t[start] == '[') {
    const std::size_t close = FindSingleByte(t, ']', start + 1);
    if (close == std::string_view::npos) return line;
    line.kind = Line::Kind::kSection;
    set_name(start + 1, close);
    return line;
  }
  const std::size_t equals = FindSingleByte(t, '=', start);
  if (equals == std::string_view::npos) return line;
  line.kind = Line::Kind::kKey;
  set_name(start, equals);
  line.value_pos = equals + 1;
  return line;
}

// A name is accepted only if it reads back as itself; anything else would corrupt the file.
Line MakeHeader(std::string_view section) {
  std::string header;  // appended piecewise: "[" + string trips a false -Wrestrict in g++ 12 -O3
  header.reserve(section.size() + 2);
  header.append(1, '[').append(section).append(1, ']');
  Line line = Classify(header);
  if (section.find_first_of("\r\n") != std::string_view::npos ||
      line.kind != Line::Kind::kSection || line.Name() != section ||
      line.name_pos + line.name_size + 1 != line.text.size()) {
    throw std::invalid_argument("profile section name cannot be stored");
  }
  return line;
}

Line MakeKey(std::string_view key, std::string_view value) {
  if (value.find_first_of("\r\n") != std::string_view::npos) {
    throw std::invalid_argument("profile value holds a line break");
  }
  Line line = Classify(std::string(key) + "=" + std::string(value));
  if (key.empty() || key.find_first_of("\r\n") != std::string_view::npos ||
      line.kind != Line::Kind::kKey || line.Name() != key || line.value_pos != key.size() + 1) {
    throw std::invalid_argument("profile key name cannot be stored");
  }
  return line;
}

}  // namespace

// The whole file as lines, grouped by section. Reading takes LF or CR LF; writing always ends
// lines with CR LF. Only the first section of a name counts, and in it the first key of a name,
// so that reading and writing agree on which line holds a value. Lookups go through indexes so
// that a list of thousands of keys is read and written in linear time.
class PrivateProfile::Document {
 public:
  static Document Parse(std::string_view bytes) {
    Document document;
    while (!bytes.empty()) {
      const std::size_t end = bytes.find('\n');
      std::string_view text = bytes.substr(0, end);
      bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      document.Append(Classify(std::string(text)));
    }
    return document;
  }

  std::string Serialize() const {
    std::string out;
    auto put = [&out](const Line& line) {
      out += line.text;
      out += "\r\n";
    };
    for (const Line& line : prologue_) put(line);
    for (const Section& section : sections_) {
      put(section.header);
      for (const Line& line : section.body) put(line);
    }
    return out;
  }

  const Line* Find(std::string_view section, std::string_view key) const {
    const auto found = index_.find(FoldName(section));
    if (found == index_.end()) return nullptr;
    const Section& s = sections_[found->second];
    const auto line = s.keys.find(FoldName(key));
    return line == s.keys.end() ? nullptr : &s.body[line->second];
  }

  void Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string folded_section = FoldName(section);
    auto found = index_.find(folded_section);
    if (found == index_.end()) {
      Line header = MakeHeader(section);
      Line added = MakeKey(key, value);
      found = index_.emplace(std::move(folded_section), sections_.size()).first;
      sections_.push_back(Section{std::move(header)});
      sections_.back().AddKey(FoldName(key), std::move(added));
      return;
    }
    Section& s = sections_[found->second];
    std::string folded_key = FoldName(key);
    const auto line = s.keys.find(folded_key);
    if (line == s.keys.end()) {
      s.AddKey(std::move(folded_key), MakeKey(key, value));
      return;
    }
    if (value.find_first_of("\r\n") != std::string_view::npos) {
      throw std::invalid_argument("profile value holds a line break");
    }
    Line& existing = s.body[line->second];
    existing.text.resize(existing.value_pos);  // keeps the key as it was spelt
    existing.text += value;
  }

 private:
  struct Section {
    Line header;
    std::vector<Line> body{};
    std::unordered_map<std::string, std::size_t> keys{};  // folded name -> first line in body
    std::size_t after_last_key = 0;                       // where a new key goes

    // Every indexed key lies before after_last_key, so inserting there moves none of them.
    void AddKey(std::string folded, Line line) {
      body.insert(body.begin() + static_cast<std::ptrdiff_t>(after_last_key), std::move(line));
      keys.emplace(std::move(folded), after_last_key);
      ++after_last_key;
    }
  };

  void Append(Line line) {
    if (line.kind == Line::Kind::kSection) {
      index_.try_emplace(FoldName(line.Name()), sections_.size());
      sections_.push_back(Section{std::move(line)});
      return;
    }
    if (sections_.empty()) {
      prologue_.push_back(std::move(line));  // text before any section belongs to none
      return;
    }
    Section& s = sections_.back();
    if (line.kind == Line::Kind::kKey) {
      s.keys.try_emplace(FoldName(line.Name()), s.body.size());
      s.after_last_key = s.body.size() + 1;
    }
    s.body.push_back(std::move(line));
  }

  std::vector<Line> prologue_;
  std::vector<Section> sections_;
  std::unordered_map<std::string, std::size_t> index_;  // folded name -> first section
};

PrivateProfile::PrivateProfile(std::filesystem::path file, Unreadable unreadable)
    : file_(std::move(file)), unreadable_(unreadable) {}

std::filesystem::path PrivateProfile::DefaultPath() {
  std::filesystem::path base;
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  if (config_home != nullptr && config_home[0] == '/') {
    base = config_home;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
      const passwd* entry = ::getpwuid(::getuid());
      home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    base = std::filesystem::path(home != nullptr ? home : ".") / ".config";
  }
  return base / "kuvane" / "KUVANE.INI";
}

bool PrivateProfile::ExistsUnreadable() const {
  // A missing file, or a missing directory above it, is a profile not written yet.
  const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno != ENOENT && errno != ENOTDIR;
  char byte;
  const bool unreadable = ::read(fd, &byte, 1) < 0;  // a directory opens, but does not read
  ::close(fd);
  return unreadable;
}

PrivateProfile::Snapshot PrivateProfile::Read() const {
  std::string bytes;
  if (const int error = TryReadWholeFile(file_, bytes); error != 0) {
    if (error != ENOENT && error != ENOTDIR && unreadable_ == Unreadable::kFails)
      ThrowFileError(file_.string(), "read", error);
    bytes.clear();  // missing, or unreadable and taken as missing: all defaults
  }
  return Snapshot(std::make_shared<const Document>(Document::Parse(bytes)));
}

std::int64_t PrivateProfile::Snapshot::GetInt(std::string_view section, std::string_view key,
                                              std::int64_t default_value) const {
  const Line* line = document_->Find(section, key);
  if (line == nullptr) return default_value;
  return ParseDecimal(line->Value()).value_or(default_value);
}

std::string PrivateProfile::Snapshot::GetString(std::string_view section, std::string_view key,
                                                std::string_view default_value) const {
  const Line* line = document_->Find(section, key);
  return std::string(line != nullptr ? line->Value() : default_value);
}

std::int64_t PrivateProfile::GetInt(std::string_view section, std::string_view key,
                                    std::int64_t default_value) const {
  return Read().GetInt(section, key, default_value);
}

std::string PrivateProfile::GetString(std::string_view section, std::string_view key,
                                      std::string_view default_value) const {
  return Read().GetString(section, key, default_value);
}

namespace {

// Holds the exclusive advisory lock of the profile's directory, so that the read, change and
// rewrite of one writer is never interleaved with another's (whose update would be lost). The
// directory, not the file: the file is replaced by every write, and a lock on the old one would
// bind nobody who opens the new one.
class ProfileLock {
 public:
  explicit ProfileLock(const std::filesystem::path& directory)
      : directory_(OpenFile(directory, O_RDONLY | O_DIRECTORY, "open the directory")) {
    while (::flock(directory_.get(), LOCK_EX) != 0) {
      if (errno != EINTR) ThrowFileError(directory.string(), "lock");
    }
  }

 private:
  FileDescriptor directory_;  // closing it releases the lock
};

}  // namespace

void PrivateProfile::Write(std::span<const Value> values) {
  if (values.empty()) return;
  // A profile that is a link (to a file kept elsewhere) is updated where it points.
  const std::filesystem::path directory = DirectoryOf(FollowLink(file_));
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) ThrowFileError(directory.string(), "create directory", error.value());
  const ProfileLock lock(directory);

  std::string bytes;
  Document document;
  if (const int read_error = TryReadWholeFile(file_, bytes); read_error == 0) {
    document = Document::Parse(bytes);
  } else if (read_error != ENOENT) {
    // Rewriting a file we could not read would throw away everything in it.
    ThrowFileError(file_.string(), "read", read_error);
  }
  for (const Value& value : values) document.Set(value.section, value.key, value.value);

  // A new profile is private to its owner.
  AtomicReplace replace(file_, AtomicReplace::NewFile::kOwnerOnly);
  const std::string serialized = document.Serialize();
  replace.Write(serialized.data(), serialized.size());
  replace.Commit();
}

void PrivateProfile::WriteString(std::string_view section, std::string_view key,
                                 std::string_view value) {
  Write({Value{section, key, std::string(value)}});
}

void PrivateProfile::WriteInt(std::string_view section, std::string_view key, std::int64_t value) {
  Write({Value{section, key, FormatInt(value)}});
}

std::string PrivateProfile::FormatInt(std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace kuvane
