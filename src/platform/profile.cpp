#include "platform/profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "platform/shift_jis.h"

namespace kuvane {
namespace {

constexpr std::string_view kBlanks = " \t";

// Places in the file are 32-bit numbers, which keeps what is held per key small. A profile that
// large is no profile anybody wrote: it is refused as too large rather than read in part.
constexpr std::size_t kMaxProfileBytes = std::numeric_limits<std::uint32_t>::max() - 1;

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Names compare without regard to ASCII case, but a double-byte character is compared exactly:
// its trail byte may be an ASCII letter, and folding it would make two different characters
// equal. Both names are read from their first byte on, so a lead byte in one meets a lead byte
// in the other wherever they are equal so far.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (IsLeadByte(a[i])) {
      if (a[i] != b[i]) return false;
      if (++i < a.size() && a[i] != b[i]) return false;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

// Spreads the bits of a hash over the low ones, which pick the slot.
std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  return h ^ (h >> 33);
}

// Equal for names that SameName finds the same.
std::uint64_t HashName(std::string_view name) {
  std::uint64_t h = 0xCBF29CE484222325ULL;
  const auto add = [&h](char c) { h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL; };
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsLeadByte(name[i])) {
      add(name[i]);
      if (++i < name.size()) add(name[i]);
    } else {
      add(FoldAscii(name[i]));
    }
  }
  return Mix(h);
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

// What one line of the file is, without its line end. Lines that are neither a section header
// nor a key (comments, blank lines, anything unreadable) are kept as opaque text. Places are
// counted from the start of the line.
struct Shape {
  enum class Kind { kOther, kSection, kKey };

  Kind kind = Kind::kOther;
  std::uint32_t name_pos = 0;
  std::uint32_t name_size = 0;
  std::uint32_t value_pos = 0;  // keys only: the byte after "="
};

// `t` is shorter than kMaxProfileBytes, so every place in it fits.
Shape Classify(std::string_view t) {
  Shape shape;
  const std::size_t start = t.find_first_not_of(kBlanks);
  if (start == std::string_view::npos || t[start] == ';') return shape;
  auto set_name = [&](std::size_t begin, std::size_t end) {
    const std::string_view name = TrimBlanks(t.substr(begin, end - begin));
    shape.name_pos =
        static_cast<std::uint32_t>(name.empty() ? begin : std::size_t(name.data() - t.data()));
    shape.name_size = static_cast<std::uint32_t>(name.size());
  };
  if (t[start] == '[') {
    const std::size_t close = FindSingleByte(t, ']', start + 1);
    if (close == std::string_view::npos) return shape;
    shape.kind = Shape::Kind::kSection;
    set_name(start + 1, close);
    return shape;
  }
  const std::size_t equals = FindSingleByte(t, '=', start);
  if (equals == std::string_view::npos) return shape;
  shape.kind = Shape::Kind::kKey;
  set_name(start, equals);
  shape.value_pos = static_cast<std::uint32_t>(equals + 1);
  return shape;
}

// A line this program adds, with what it is.
struct NewLine {
  std::string text;
  Shape shape;
};

// A name is accepted only if it reads back as itself; anything else would corrupt the file.
NewLine MakeHeader(std::string_view section) {
  if (section.size() >= kMaxProfileBytes) throw std::invalid_argument("profile name too long");
  std::string header;  // appended piecewise: "[" + string trips a false -Wrestrict in g++ 12 -O3
  header.reserve(section.size() + 2);
  header.append(1, '[').append(section).append(1, ']');
  const Shape shape = Classify(header);
  if (section.find_first_of("\r\n") != std::string_view::npos ||
      shape.kind != Shape::Kind::kSection ||
      std::string_view(header).substr(shape.name_pos, shape.name_size) != section ||
      shape.name_pos + shape.name_size + 1 != header.size()) {
    throw std::invalid_argument("profile section name cannot be stored");
  }
  return {std::move(header), shape};
}

void CheckValue(std::string_view value) {
  if (value.find_first_of("\r\n") != std::string_view::npos) {
    throw std::invalid_argument("profile value holds a line break");
  }
  if (value.size() >= kMaxProfileBytes) throw std::invalid_argument("profile value too long");
}

NewLine MakeKey(std::string_view key, std::string_view value) {
  CheckValue(value);
  if (key.size() >= kMaxProfileBytes) throw std::invalid_argument("profile name too long");
  std::string text = std::string(key) + "=" + std::string(value);
  const Shape shape = Classify(text);
  if (key.empty() || key.find_first_of("\r\n") != std::string_view::npos ||
      shape.kind != Shape::Kind::kKey ||
      std::string_view(text).substr(shape.name_pos, shape.name_size) != key ||
      shape.value_pos != key.size() + 1) {
    throw std::invalid_argument("profile key name cannot be stored");
  }
  return {std::move(text), shape};
}

// Open-addressing hash tables of numbers (of sections, of keys) that the caller hashes and
// compares, so that no name is copied to be indexed. Each slot keeps its number's hash beside
// it: a probe passes other names without reading them, and growing reads no name at all.
struct Slot {
  std::uint32_t number = kNone;  // kNone: empty
  std::uint32_t hash = 0;
};

// The slot in `slots` (a power of two of them, never all used) that holds a number `same` finds
// equal, or else the empty one where it belongs.
template <typename Same>
std::size_t Probe(std::span<const Slot> slots, std::uint64_t hash, Same same) {
  const auto h = static_cast<std::uint32_t>(hash);
  const std::size_t mask = slots.size() - 1;
  std::size_t i = h & mask;
  while (slots[i].number != kNone && !(slots[i].hash == h && same(slots[i].number))) {
    i = (i + 1) & mask;
  }
  return i;
}

// Room for `count` numbers, at most three quarters used.
std::size_t TableSize(std::size_t count) {
  return count == 0 ? 0 : std::bit_ceil(count + count / 3 + 1);
}

// A table that grows as numbers are added.
class NumberIndex {
 public:
  template <typename Same>
  std::uint32_t Find(std::uint64_t hash, Same same) const {
    return slots_.empty() ? kNone : slots_[Probe(slots_, hash, same)].number;
  }

  // Adds `number` unless a number `same` finds equal is there already; returns the one there.
  template <typename Same>
  std::uint32_t FindOrAdd(std::uint64_t hash, std::uint32_t number, Same same) {
    if (TableSize(count_ + 1) > slots_.size()) Grow(TableSize(count_ + 1) * 2);
    Slot& slot = slots_[Probe(slots_, hash, same)];
    if (slot.number != kNone) return slot.number;
    slot = Slot{number, static_cast<std::uint32_t>(hash)};
    ++count_;
    return number;
  }

 private:
  void Grow(std::size_t size) {
    std::vector<Slot> old(size);
    old.swap(slots_);
    for (const Slot slot : old) {
      if (slot.number != kNone)
        slots_[Probe(slots_, slot.hash, [](std::uint32_t) { return false; })] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

// A growing array that never moves what it holds, so that growing never needs the old and the
// new storage at once.
template <typename T>
class BlockArray {
 public:
  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) { return blocks_[i / kBlock][i % kBlock]; }
  const T& operator[](std::size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
  void push_back(const T& value) {
    if (size_ % kBlock == 0) blocks_.push_back(std::make_unique_for_overwrite<T[]>(kBlock));
    (*this)[size_++] = value;
  }

 private:
  static constexpr std::size_t kBlock = 4096;
  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t size_ = 0;
};

// Gathers the pieces of the rewritten file into large writes.
class ProfileWriter {
 public:
  ProfileWriter(AtomicReplace& replace, const std::filesystem::path& file)
      : replace_(replace), file_(file) {
    buffer_.reserve(kBuffer);
  }

  void operator()(std::string_view piece) {
    written_ += piece.size();
    // A file too large to be read back would lose every value in it.
    if (written_ > kMaxProfileBytes) ThrowFileError(file_.string(), "write", EFBIG);
    if (buffer_.size() + piece.size() > kBuffer) {
      Flush();
      if (piece.size() >= kBuffer) {
        replace_.Write(piece.data(), piece.size());
        return;
      }
    }
    buffer_.append(piece);
  }

  void Flush() {
    replace_.Write(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kBuffer = std::size_t{64} << 10;
  AtomicReplace& replace_;
  const std::filesystem::path& file_;
  std::string buffer_;
  std::size_t written_ = 0;
};

// Reads the profile whole into `bytes`; 0, or the error number of the failure.
int ReadProfileBytes(const std::filesystem::path& file, std::string& bytes) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (!error) {
    if (size > kMaxProfileBytes) return EFBIG;
    bytes.reserve(size);  // read into place, not into ever larger copies
  }
  if (const int read_error = TryReadWholeFile(file, bytes); read_error != 0) return read_error;
  return bytes.size() > kMaxProfileBytes ? EFBIG : 0;
}

}  // namespace

// The file's bytes as read, with a small record for every key of a section that counts and
// indexes over the names in place. Reading takes LF or CR LF; writing always ends lines with
// CR LF and keeps every other byte of every line. Only the first section of a name counts, and
// in it the first key of a name, so that reading and writing agree on which line holds a value.
// Changed and added lines have storage of their own; the file's bytes are never changed.
class PrivateProfile::Document {
 public:
  static Document Parse(std::string bytes) {
    Document document;
    document.bytes_ = std::move(bytes);
    const std::string_view all = document.bytes_;
    std::uint32_t section = kNone;  // none before the first header, and in a later one of a name
    std::size_t pos = 0;
    while (pos < all.size()) {
      const std::size_t lf = all.find('\n', pos);
      const std::size_t end = lf == std::string_view::npos ? all.size() : lf;
      const std::size_t next = lf == std::string_view::npos ? all.size() : lf + 1;
      const std::size_t text_end = end > pos && all[end - 1] == '\r' ? end - 1 : end;
      const std::string_view text = all.substr(pos, text_end - pos);
      const Shape shape = Classify(text);
      const auto at = static_cast<std::uint32_t>(pos);
      if (shape.kind == Shape::Kind::kSection) {
        section = document.AddSection(Section{.name_begin = at + shape.name_pos,
                                              .name_size = shape.name_size,
                                              .insert_at = static_cast<std::uint32_t>(next)});
      } else if (shape.kind == Shape::Kind::kKey && section != kNone) {
        Section& s = document.sections_[section];
        s.insert_at = static_cast<std::uint32_t>(next);
        ++s.keys;
        document.entries_.push_back(Entry{at, static_cast<std::uint32_t>(text.size()),
                                          shape.name_pos, shape.name_size, shape.value_pos, section,
                                          Origin::kFile});
      }
      pos = next;
    }
    document.IndexKeys();
    return document;
  }

  // Hands the whole file to `put` in pieces, in order.
  template <typename Put>
  void Serialize(Put& put) const {
    // The changed lines and the places where keys were added, in the order of the file.
    struct Edit {
      std::uint32_t at;      // where the file's bytes give way
      std::uint32_t resume;  // where they go on
      std::uint32_t what;    // an entry that changed, or a section that gained keys
      bool insertion;
    };
    std::vector<Edit> edits;
    for (const auto& [index, text] : changed_) {
      const Entry& entry = entries_[index];
      edits.push_back({entry.begin, NextLine(entry.begin + entry.size), index, false});
    }
    for (std::uint32_t s = 0; s < sections_.size(); ++s) {
      const Section& section = sections_[s];
      if (!section.is_new && section.added != kNone) {
        edits.push_back({section.insert_at, section.insert_at, s, true});
      }
    }
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
      return a.at != b.at ? a.at < b.at : a.insertion > b.insertion;
    });

    const std::string_view all = bytes_;
    std::size_t pos = 0;
    for (const Edit& edit : edits) {
      PutLines(all.substr(pos, edit.at - pos), put);
      if (edit.insertion) {
        PutAdded(sections_[edit.what], put);
      } else {
        put(changed_.at(edit.what));
        put("\r\n");
      }
      pos = edit.resume;
    }
    PutLines(all.substr(pos), put);
    for (const Section& section : sections_) {
      if (!section.is_new) continue;
      put(added_text_[section.name_begin]);
      put("\r\n");
      PutAdded(section, put);
    }
  }

  // The value of the key, as stored; nullopt when there is none.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const {
    const std::uint32_t s = FindSection(section);
    if (s == kNone) return std::nullopt;
    const std::uint32_t e = FindKey(s, key);
    if (e == kNone) return std::nullopt;
    return Text(e).substr(entries_[e].value_pos);
  }

  void Set(std::string_view section, std::string_view key, std::string_view value) {
    std::uint32_t s = FindSection(section);
    if (s == kNone) {
      NewLine header = MakeHeader(section);
      NewLine added = MakeKey(key, value);
      const auto name_begin = static_cast<std::uint32_t>(added_text_.size());
      added_text_.push_back(std::move(header.text));
      s = AddSection(
          Section{.name_begin = name_begin, .name_size = header.shape.name_size, .is_new = true});
      AddNewKey(s, std::move(added));
      return;
    }
    const std::uint32_t e = FindKey(s, key);
    if (e == kNone) {
      AddNewKey(s, MakeKey(key, value));
      return;
    }
    CheckValue(value);
    Entry& entry = entries_[e];
    std::string text(Text(e).substr(0, entry.value_pos));  // keeps the key as it was spelt
    text += value;
    if (entry.origin == Origin::kAdded) {
      added_text_[entry.begin] = std::move(text);
    } else {
      changed_[e] = std::move(text);
      entry.origin = Origin::kChanged;
    }
  }

 private:
  enum class Origin : std::uint8_t {
    kFile,     // the line as read: `begin` is its place in the file
    kChanged,  // its text is in changed_; `begin` and `size` still say which line it replaces
    kAdded,    // its text is added_text_[begin]
  };

  // A key of a section that counts. Places within the line count from its start.
  struct Entry {
    std::uint32_t begin;
    std::uint32_t size;
    std::uint32_t name_pos;
    std::uint32_t name_size;
    std::uint32_t value_pos;
    std::uint32_t section;
    Origin origin;
  };

  // The first section of a name. Its keys in the file follow each other in entries_ and have a
  // table of their own in key_slots_, filled in the order of the file: reading a large profile
  // fills one small table after the other instead of one large one at random.
  struct Section {
    std::uint32_t name_begin = 0;  // in the file, or the header's text in added_text_ when is_new
    std::uint32_t name_size = 0;
    std::uint32_t insert_at = 0;  // where a new key goes: after the last key, or the header
    std::uint32_t added = kNone;  // its new keys in added_keys_, once it has any
    std::uint32_t keys = 0;       // its key lines in the file, of every name
    std::uint64_t table = 0;      // where its table starts in key_slots_
    bool is_new = false;          // not in the file: it goes at the end
  };

  std::string_view Text(std::uint32_t e) const {
    const Entry& entry = entries_[e];
    switch (entry.origin) {
      case Origin::kFile:
        return std::string_view(bytes_).substr(entry.begin, entry.size);
      case Origin::kChanged:
        return changed_.at(e);
      case Origin::kAdded:
        break;
    }
    return added_text_[entry.begin];
  }

  std::string_view KeyName(std::uint32_t e) const {
    return Text(e).substr(entries_[e].name_pos, entries_[e].name_size);
  }

  std::string_view SectionName(std::uint32_t s) const {
    const Section& section = sections_[s];
    if (section.is_new) {
      return std::string_view(added_text_[section.name_begin]).substr(1, section.name_size);
    }
    return std::string_view(bytes_).substr(section.name_begin, section.name_size);
  }

  std::uint32_t FindSection(std::string_view name) const {
    return section_index_.Find(HashName(name),
                               [&](std::uint32_t s) { return SameName(SectionName(s), name); });
  }

  std::span<const Slot> KeyTable(const Section& section) const {
    return std::span<const Slot>(key_slots_).subspan(section.table, TableSize(section.keys));
  }

  std::uint32_t FindKey(std::uint32_t s, std::string_view key) const {
    const Section& section = sections_[s];
    const std::uint64_t hash = HashName(key);
    const auto same = [&](std::uint32_t e) { return SameName(KeyName(e), key); };
    if (section.keys != 0) {
      const std::span<const Slot> table = KeyTable(section);
      const std::uint32_t e = table[Probe(table, hash, same)].number;
      if (e != kNone) return e;
    }
    if (section.added == kNone) return kNone;
    return added_index_.Find(Mix(hash + s),
                             [&](std::uint32_t e) { return entries_[e].section == s && same(e); });
  }

  // Indexes the first key of each name in each section, once every key of the file is recorded.
  void IndexKeys() {
    std::size_t total = 0;
    for (Section& section : sections_) {
      section.table = total;
      total += TableSize(section.keys);
    }
    key_slots_.resize(total);
    for (std::uint32_t e = 0; e < entries_.size(); ++e) {
      const Section& section = sections_[entries_[e].section];
      const std::span<Slot> table =
          std::span<Slot>(key_slots_).subspan(section.table, TableSize(section.keys));
      const std::string_view name = KeyName(e);
      const std::uint64_t hash = HashName(name);
      Slot& slot = table[Probe(
          table, hash, [&](std::uint32_t other) { return SameName(KeyName(other), name); })];
      if (slot.number == kNone) slot = Slot{e, static_cast<std::uint32_t>(hash)};
    }
  }

  // Returns the section's number, or kNone when an earlier section has its name.
  std::uint32_t AddSection(const Section& section) {
    const auto s = static_cast<std::uint32_t>(sections_.size());
    sections_.push_back(section);
    const std::string_view name = SectionName(s);
    const std::uint32_t found = section_index_.FindOrAdd(
        HashName(name), s, [&](std::uint32_t other) { return SameName(SectionName(other), name); });
    if (found == s) return s;
    sections_.pop_back();
    return kNone;
  }

  // A key the section does not have, after its last key (or after its header).
  void AddNewKey(std::uint32_t s, NewLine line) {
    const auto e = static_cast<std::uint32_t>(entries_.size());
    const auto text = static_cast<std::uint32_t>(added_text_.size());
    added_text_.push_back(std::move(line.text));
    entries_.push_back(Entry{text, static_cast<std::uint32_t>(added_text_.back().size()),
                             line.shape.name_pos, line.shape.name_size, line.shape.value_pos, s,
                             Origin::kAdded});
    added_index_.FindOrAdd(Mix(HashName(KeyName(e)) + s), e, [](std::uint32_t) { return false; });
    Section& section = sections_[s];
    if (section.added == kNone) {
      section.added = static_cast<std::uint32_t>(added_keys_.size());
      added_keys_.emplace_back();
    }
    added_keys_[section.added].push_back(e);
  }

  template <typename Put>
  void PutAdded(const Section& section, Put& put) const {
    if (section.added == kNone) return;
    for (const std::uint32_t e : added_keys_[section.added]) {
      put(Text(e));
      put("\r\n");
    }
  }

  // The start of the line after the text that ends at `text_end`: past the CR that was taken
  // off the text, if any, and the LF.
  std::uint32_t NextLine(std::uint32_t text_end) const {
    std::size_t pos = text_end;
    if (pos < bytes_.size() && bytes_[pos] == '\r') ++pos;
    if (pos < bytes_.size() && bytes_[pos] == '\n') ++pos;
    return static_cast<std::uint32_t>(pos);
  }

  // Whole lines of the file with every line end made CR LF; runs that have it already go as one
  // piece.
  template <typename Put>
  static void PutLines(std::string_view s, Put& put) {
    std::size_t run = 0;  // s[run, pos) ends its lines with CR LF
    std::size_t pos = 0;
    const auto put_run = [&] {
      if (pos > run) put(s.substr(run, pos - run));
    };
    while (pos < s.size()) {
      const std::size_t lf = s.find('\n', pos);
      if (lf != std::string_view::npos && lf > pos && s[lf - 1] == '\r') {
        pos = lf + 1;
        continue;
      }
      put_run();
      std::string_view text = s.substr(pos, lf == std::string_view::npos ? s.npos : lf - pos);
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      put(text);
      put("\r\n");
      pos = run = lf == std::string_view::npos ? s.size() : lf + 1;
    }
    put_run();
  }

  std::string bytes_;  // the file as read
  BlockArray<Entry> entries_;
  std::vector<Section> sections_;
  NumberIndex section_index_;    // first section of each name
  std::vector<Slot> key_slots_;  // the tables of the keys in the file, section after section
  NumberIndex added_index_;      // the keys added since
  std::unordered_map<std::uint32_t, std::string> changed_;  // entry -> its new text
  std::vector<std::string> added_text_;                     // new keys and section headers
  std::vector<std::vector<std::uint32_t>> added_keys_;      // a section's new keys, in order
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
  if (const int error = ReadProfileBytes(file_, bytes); error != 0) {
    if (error != ENOENT && error != ENOTDIR && unreadable_ == Unreadable::kFails)
      ThrowFileError(file_.string(), "read", error);
    bytes.clear();  // missing, or unreadable and taken as missing: all defaults
  }
  return Snapshot(std::make_shared<const Document>(Document::Parse(std::move(bytes))));
}

std::int64_t PrivateProfile::Snapshot::GetInt(std::string_view section, std::string_view key,
                                              std::int64_t default_value) const {
  const std::optional<std::string_view> value = document_->Find(section, key);
  if (!value) return default_value;
  return ParseDecimal(*value).value_or(default_value);
}

std::string PrivateProfile::Snapshot::GetString(std::string_view section, std::string_view key,
                                                std::string_view default_value) const {
  return std::string(document_->Find(section, key).value_or(default_value));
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
  if (const int read_error = ReadProfileBytes(file_, bytes); read_error == 0) {
    document = Document::Parse(std::move(bytes));
  } else if (read_error != ENOENT) {
    // Rewriting a file we could not read would throw away everything in it.
    ThrowFileError(file_.string(), "read", read_error);
  }
  for (const Value& value : values) document.Set(value.section, value.key, value.value);

  // A new profile is private to its owner.
  AtomicReplace replace(file_, AtomicReplace::NewFile::kOwnerOnly);
  ProfileWriter writer(replace, file_);
  document.Serialize(writer);
  writer.Flush();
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
