#pragma once

// A profile's text, parsed: sections of "key=value" lines in Shift-JIS. The file's bytes are kept
// as read, with a small record for every key of a section that counts and indexes over the names
// in place. Reading takes LF or CR LF; writing always ends lines with CR LF and keeps every other
// byte of every line. Only the first section of a name counts, and in it the first key of a name,
// so that reading and writing agree on which line holds a value. Changed and added lines have
// storage of their own; the file's bytes are never changed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ini_key_index.h"

namespace kuvane {
namespace ini {

// What one line is, without its line end. Lines that are neither a section header nor a key
// (comments, blank lines, anything unreadable) are kept as opaque text. Places are counted from
// the start of the line.
struct LineShape {
  enum class Kind { kOther, kSection, kKey };

  Kind kind = Kind::kOther;
  std::uint32_t name_pos = 0;
  std::uint32_t name_size = 0;
  std::uint32_t value_pos = 0;  // keys only: the byte after "="
};

// A value read as an integer: a decimal number (blanks around it, an optional sign, digits) that
// fits 64 bits, or nullopt.
std::optional<std::int64_t> ParseDecimal(std::string_view text);

}  // namespace ini

class IniDocument {
 public:
  // Places in the text are 32-bit numbers, which keeps what is held per key small. A text that
  // large is no profile anybody wrote: the reader refuses it rather than read it in part.
  static constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max() - 1;

  // `bytes` is shorter than kMaxBytes.
  static IniDocument Parse(std::string bytes);

  // The value of the key, every byte after its "=" as stored; nullopt when there is none.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

  // Gives the key this value. A key already present keeps its place (in the first section of
  // that name, at its first occurrence) and its spelling; a new key goes after the last key of
  // its section, a new section at the end. A name or value the text cannot hold (a line break
  // anywhere, "=" in a key, "]" in a section, blanks around a name, kMaxBytes or more) throws
  // std::invalid_argument and changes nothing.
  void Set(std::string_view section, std::string_view key, std::string_view value);

  // Hands the whole text to `put` (called with std::string_view) in pieces, in order.
  template <typename Put>
  void Serialize(Put& put) const;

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
    std::uint32_t insert_at = 0;       // where a new key goes: after the last key, or the header
    std::uint32_t added = ini::kNone;  // its new keys in added_keys_, once it has any
    std::uint32_t keys = 0;            // its key lines in the file, of every name
    std::uint64_t table = 0;           // where its table starts in key_slots_
    bool is_new = false;               // not in the file: it goes at the end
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

  std::string_view Text(std::uint32_t e) const;
  std::string_view KeyName(std::uint32_t e) const;
  std::string_view SectionName(std::uint32_t s) const;
  std::uint32_t FindSection(std::string_view name) const;
  std::span<const ini::Slot> KeyTable(const Section& section) const;
  std::uint32_t FindKey(std::uint32_t s, std::string_view key) const;
  // Indexes the first key of each name in each section, once every key of the file is recorded.
  void IndexKeys();
  // Returns the section's number, or kNone when an earlier section has its name.
  std::uint32_t AddSection(const Section& section);
  // A key the section does not have, after its last key (or after its header).
  void AddNewKey(std::uint32_t s, std::string line, const ini::LineShape& shape);
  // The start of the line after the text that ends at `text_end`: past the CR that was taken
  // off the text, if any, and the LF.
  std::uint32_t NextLine(std::uint32_t text_end) const;

  template <typename Put>
  void PutAdded(const Section& section, Put& put) const;
  // Whole lines of the file with every line end made CR LF; runs that have it already go as one
  // piece.
  template <typename Put>
  static void PutLines(std::string_view s, Put& put);

  std::string bytes_;  // the file as read
  BlockArray<Entry> entries_;
  std::vector<Section> sections_;
  ini::NumberIndex section_index_;    // first section of each name
  std::vector<ini::Slot> key_slots_;  // the tables of the keys in the file, section after section
  ini::NumberIndex added_index_;      // the keys added since
  std::unordered_map<std::uint32_t, std::string> changed_;  // entry -> its new text
  std::vector<std::string> added_text_;                     // new keys and section headers
  std::vector<std::vector<std::uint32_t>> added_keys_;      // a section's new keys, in order
};

template <typename Put>
void IniDocument::Serialize(Put& put) const {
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
    if (!section.is_new && section.added != ini::kNone) {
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

template <typename Put>
void IniDocument::PutAdded(const Section& section, Put& put) const {
  if (section.added == ini::kNone) return;
  for (const std::uint32_t e : added_keys_[section.added]) {
    put(Text(e));
    put("\r\n");
  }
}

template <typename Put>
void IniDocument::PutLines(std::string_view s, Put& put) {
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

}  // namespace kuvane
