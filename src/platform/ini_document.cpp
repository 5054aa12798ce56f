#include "platform/ini_document.h"

#include <charconv>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/shift_jis.h"

namespace kuvane {
namespace {

using ini::HashName;
using ini::kNone;
using ini::Mix;
using ini::Probe;
using ini::SameName;
using ini::Slot;
using ini::TableSize;
using Shape = ini::LineShape;

constexpr std::string_view kBlanks = " \t";
constexpr std::size_t kMaxProfileBytes = IniDocument::kMaxBytes;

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

}  // namespace

namespace ini {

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

}  // namespace ini

IniDocument IniDocument::Parse(std::string bytes) {
  IniDocument document;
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
      document.entries_.push_back(Entry{at, static_cast<std::uint32_t>(text.size()), shape.name_pos,
                                        shape.name_size, shape.value_pos, section, Origin::kFile});
    }
    pos = next;
  }
  document.IndexKeys();
  return document;
}

std::optional<std::string_view> IniDocument::Find(std::string_view section,
                                                  std::string_view key) const {
  const std::uint32_t s = FindSection(section);
  if (s == kNone) return std::nullopt;
  const std::uint32_t e = FindKey(s, key);
  if (e == kNone) return std::nullopt;
  return Text(e).substr(entries_[e].value_pos);
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::uint32_t s = FindSection(section);
  if (s == kNone) {
    NewLine header = MakeHeader(section);
    NewLine added = MakeKey(key, value);
    const auto name_begin = static_cast<std::uint32_t>(added_text_.size());
    added_text_.push_back(std::move(header.text));
    s = AddSection(
        Section{.name_begin = name_begin, .name_size = header.shape.name_size, .is_new = true});
    AddNewKey(s, std::move(added.text), added.shape);
    return;
  }
  const std::uint32_t e = FindKey(s, key);
  if (e == kNone) {
    NewLine added = MakeKey(key, value);
    AddNewKey(s, std::move(added.text), added.shape);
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

std::string_view IniDocument::Text(std::uint32_t e) const {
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

std::string_view IniDocument::KeyName(std::uint32_t e) const {
  return Text(e).substr(entries_[e].name_pos, entries_[e].name_size);
}

std::string_view IniDocument::SectionName(std::uint32_t s) const {
  const Section& section = sections_[s];
  if (section.is_new) {
    return std::string_view(added_text_[section.name_begin]).substr(1, section.name_size);
  }
  return std::string_view(bytes_).substr(section.name_begin, section.name_size);
}

std::uint32_t IniDocument::FindSection(std::string_view name) const {
  return section_index_.Find(HashName(name),
                             [&](std::uint32_t s) { return SameName(SectionName(s), name); });
}

std::span<const Slot> IniDocument::KeyTable(const Section& section) const {
  return std::span<const Slot>(key_slots_).subspan(section.table, TableSize(section.keys));
}

std::uint32_t IniDocument::FindKey(std::uint32_t s, std::string_view key) const {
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

void IniDocument::IndexKeys() {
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
    Slot& slot = table[Probe(table, hash,
                             [&](std::uint32_t other) { return SameName(KeyName(other), name); })];
    if (slot.number == kNone) slot = Slot{e, static_cast<std::uint32_t>(hash)};
  }
}

std::uint32_t IniDocument::AddSection(const Section& section) {
  const auto s = static_cast<std::uint32_t>(sections_.size());
  sections_.push_back(section);
  const std::string_view name = SectionName(s);
  const std::uint32_t found = section_index_.FindOrAdd(
      HashName(name), s, [&](std::uint32_t other) { return SameName(SectionName(other), name); });
  if (found == s) return s;
  sections_.pop_back();
  return kNone;
}

void IniDocument::AddNewKey(std::uint32_t s, std::string line, const ini::LineShape& shape) {
  const auto e = static_cast<std::uint32_t>(entries_.size());
  const auto text = static_cast<std::uint32_t>(added_text_.size());
  added_text_.push_back(std::move(line));
  entries_.push_back(Entry{text, static_cast<std::uint32_t>(added_text_.back().size()),
                           shape.name_pos, shape.name_size, shape.value_pos, s, Origin::kAdded});
  added_index_.FindOrAdd(Mix(HashName(KeyName(e)) + s), e, [](std::uint32_t) { return false; });
  Section& section = sections_[s];
  if (section.added == kNone) {
    section.added = static_cast<std::uint32_t>(added_keys_.size());
    added_keys_.emplace_back();
  }
  added_keys_[section.added].push_back(e);
}

std::uint32_t IniDocument::NextLine(std::uint32_t text_end) const {
  std::size_t pos = text_end;
  if (pos < bytes_.size() && bytes_[pos] == '\r') ++pos;
  if (pos < bytes_.size() && bytes_[pos] == '\n') ++pos;
  return static_cast<std::uint32_t>(pos);
}

}  // namespace kuvane
