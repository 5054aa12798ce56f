#include "lines/line_deletion.h"

#include <algorithm>
#include <cstring>

#include "pass/chunk.h"
#include "pass/text_mode.h"
#include "simd/scan.h"

namespace kuvane {

void WholeLineDeletion::Chunk(std::string_view chunk, PassOutput& out) { Take(chunk, false, out); }

void WholeLineDeletion::RawLine(std::string_view line, PassOutput& out) { Take(line, true, out); }

namespace {

// The length of the text of the line data[start..newline], its newline at data[newline].
std::size_t TextLength(const char* data, std::size_t start, std::size_t newline) {
  return TextBeforeNewline(data + start, newline - start);
}

// The text-mode chunks of that line.
std::int64_t ChunksOfLine(const char* data, std::size_t start, std::size_t newline) {
  return static_cast<std::int64_t>(LineChunks(TextLength(data, start, newline)));
}

// The lines of data[0..size), which ends with a newline, made of bytes the test allows alone:
// `found(start, newline)` for each in turn. Returns the chunks of all the lines.
//
// Adding the line starts to the bits of the allowed bytes carries each start through its run of
// them into the byte that ends the run: where that is a newline, the line is made of them.
//
// Blank lines hold spaces, tabs, backspaces and full-width spaces (0x81 0x40), empty ones
// nothing; both a CR before the newline. For blank lines every byte up to 0x40 is let through,
// one range test instead of five: a line of digits and signs alone is judged all the same.
template <typename Found>
std::int64_t FindAllowedLines(const LineScanKernel& kernel, LineByteSet set, const char* data,
                              std::size_t size, Found found) {
  LineByteMasks masks[kStripBlocks];
  std::int64_t chunks = 0;
  std::size_t line = 0;     // where the line under way starts
  std::uint64_t carry = 1;  // a run from a line's start reaches the block's first byte
  for (std::size_t block = 0; block < size; block += kBlockBytes) {
    if (block % kStripBytes == 0) {
      kernel.line_bytes(data + block, std::min(size - block, kStripBytes), set, masks);
    }
    const LineByteMasks& b = masks[block % kStripBytes / kBlockBytes];
    std::uint64_t reached = 0;
    const bool over =
        __builtin_add_overflow(b.allowed & ~b.newlines, b.newlines << 1 | carry, &reached);
    carry = std::uint64_t{over} | b.newlines >> 63;
    if (b.newlines == 0) continue;
    // Only the block's first line can be longer than a chunk: the others are shorter than it.
    const auto first = static_cast<std::size_t>(__builtin_ctzll(b.newlines));
    chunks += ChunksOfLine(data, line, block + first);
    for (std::uint64_t rest = b.newlines & (b.newlines - 1); rest != 0; rest &= rest - 1) ++chunks;
    for (std::uint64_t hit = b.newlines & reached; hit != 0; hit &= hit - 1) {
      const auto at = static_cast<std::size_t>(__builtin_ctzll(hit));
      const std::uint64_t before = b.newlines & ((std::uint64_t{1} << at) - 1);
      const std::size_t start =
          before != 0 ? block + kBlockBytes - static_cast<std::size_t>(__builtin_clzll(before))
                      : line;
      found(start, block + at);
    }
    line = block + kBlockBytes - static_cast<std::size_t>(__builtin_clzll(b.newlines));
  }
  return chunks;
}

}  // namespace

std::size_t WholeLineDeletion::RawLines(std::string_view lines, PassOutput& out) {
  if (state_ != State::LineStart) return 0;
  // Each line is judged whole and the kept ones written as they stand.
  kept_.clear();
  const auto [kept_chunks, end] =
      byte_test_ == ByteTest::None ? JudgeLines(lines) : TestLineBytes(lines);
  const char* const data = lines.data();
  for (const auto& [from, to] : kept_) out.Write(std::string_view(data + from, to - from));
  out.CountKeptChunks(kept_chunks);
  return end;
}

WholeLineDeletion::Verdict WholeLineDeletion::JudgeLine(const char* data, std::size_t start,
                                                        std::size_t newline) {
  // A line longer than a chunk is judged by its text-mode chunks in turn, as they would come.
  const std::size_t text = TextLength(data, start, newline);
  const auto chunks = static_cast<std::size_t>(ChunksOfLine(data, start, newline));
  Verdict verdict = Verdict::Undecided;
  for (std::size_t k = 0; verdict == Verdict::Undecided; ++k) {
    const std::size_t from = k * kChunkLimit;
    const bool last = k + 1 == chunks;
    const std::size_t to = last ? text : from + kChunkLimit;
    verdict = Judge(k == 0, std::string_view(data + start + from, to - from), last);
  }
  return verdict;
}

std::pair<std::int64_t, std::size_t> WholeLineDeletion::JudgeLines(std::string_view lines) {
  std::int64_t kept_chunks = 0;
  const char* const data = lines.data();
  std::size_t start = 0;
  scan::NewlineCursor newlines(data, data + lines.size());
  while (const char* nl = newlines.Next()) {
    const auto newline = static_cast<std::size_t>(nl - data);
    if (JudgeLine(data, start, newline) == Verdict::Keep) {
      if (!kept_.empty() && kept_.back().second == start) {
        kept_.back().second = newline + 1;
      } else {
        kept_.emplace_back(start, newline + 1);
      }
      kept_chunks += ChunksOfLine(data, start, newline);
    }
    start = newline + 1;
  }
  return {kept_chunks, start};
}

std::pair<std::int64_t, std::size_t> WholeLineDeletion::TestLineBytes(std::string_view lines) {
  const char* const data = lines.data();
  const void* last = ::memrchr(data, '\n', lines.size());
  if (last == nullptr) return {0, 0};
  const auto size = static_cast<std::size_t>(static_cast<const char*>(last) - data) + 1;
  std::size_t from = 0;  // where the kept run under way starts
  std::int64_t deleted_chunks = 0;
  // Any other line holds a byte that keeps it.
  auto judge = [&](std::size_t start, std::size_t newline) {
    if (JudgeLine(data, start, newline) == Verdict::Keep) return;
    if (start != from) kept_.emplace_back(from, start);
    from = newline + 1;
    deleted_chunks += ChunksOfLine(data, start, newline);
  };
  const LineByteSet set = byte_test_ == ByteTest::Blank ? LineByteSet::Blank : LineByteSet::Empty;
  const std::int64_t chunks = FindAllowedLines(kernel_, set, data, size, judge);
  if (from != size) kept_.emplace_back(from, size);
  return {chunks - deleted_chunks, size};
}

void WholeLineDeletion::Take(std::string_view chunk, bool raw, PassOutput& out) {
  const std::size_t size = chunk.size();
  const bool ends_line = size != 0 && chunk[size - 1] == '\n';
  switch (state_) {
    case State::Keeping:
      out.WriteKeptChunk(chunk);
      if (ends_line) state_ = State::LineStart;
      return;
    case State::Deleting:
      if (ends_line) state_ = State::LineStart;
      return;
    case State::LineStart:
    case State::Holding:
      break;
  }
  const bool line_start = state_ == State::LineStart;
  // A whole line as the file holds it: the CR of its CR LF is no byte of its text.
  const std::size_t text = !ends_line ? size
                           : raw      ? TextBeforeNewline(chunk.data(), size - 1)
                                      : size - 1;
  switch (Judge(line_start, chunk.substr(0, text), ends_line)) {
    case Verdict::Keep:
      if (!line_start) held_.Release(out);
      out.WriteKeptChunk(chunk);
      state_ = ends_line ? State::LineStart : State::Keeping;
      break;
    case Verdict::Delete:
      if (!line_start) held_.Drop();
      state_ = ends_line ? State::LineStart : State::Deleting;
      break;
    case Verdict::Undecided:
      held_.Add(chunk);
      state_ = State::Holding;
      break;
  }
}

void WholeLineDeletion::Finish(PassOutput& out) {
  if (state_ == State::Holding) {
    if (JudgeEnded() == Verdict::Delete) {
      held_.Drop();
    } else {
      held_.Release(out);
    }
  }
  state_ = State::LineStart;
}

// --- the empty line ---

WholeLineDeletion::Verdict EmptyLineDeletion::Judge(bool, std::string_view text, bool ends_line) {
  // Only a line's first chunk is judged: it decides at once.
  return text.empty() && ends_line ? Verdict::Delete : Verdict::Keep;
}

WholeLineDeletion::Verdict EmptyLineDeletion::JudgeEnded() { return Verdict::Keep; }

// --- the blank line ---

WholeLineDeletion::Verdict BlankLineDeletion::Judge(bool line_start, std::string_view text,
                                                    bool ends_line) {
  if (line_start) pending_lead_ = false;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  if (pending_lead_ && p != end) {
    // The full-width space can straddle two chunks.
    if (*p != 0x40) return Verdict::Keep;
    pending_lead_ = false;
    ++p;
  }
  while (p != end) {
    const unsigned char byte = *p;
    if (byte == 0x20 || byte == 0x09 || byte == 0x08) {
      ++p;
    } else if (byte == 0x81) {
      if (p + 1 == end) {
        pending_lead_ = true;  // its trail byte is in the next chunk, or it has none
        break;
      }
      if (p[1] != 0x40) return Verdict::Keep;
      p += 2;
    } else {
      return Verdict::Keep;
    }
  }
  if (!ends_line) return Verdict::Undecided;
  return pending_lead_ ? Verdict::Keep : Verdict::Delete;
}

bool BlankLineDeletion::IsBlank(std::string_view text) {
  BlankLineDeletion test;
  return test.Judge(true, text, true) == Verdict::Delete;
}

WholeLineDeletion::Verdict BlankLineDeletion::JudgeEnded() {
  // A last line without a newline: blank only if its last character was complete and blank.
  return pending_lead_ ? Verdict::Keep : Verdict::Delete;
}

// --- the deletion list ---

ListLineDeletion::ListLineDeletion(const std::vector<std::string>& entries, bool delete_empty)
    : delete_empty_(delete_empty) {
  for (const std::string& entry : entries) {
    if (entry.empty()) continue;
    std::string& stored = entries_.emplace_back(entry);
    if (stored[0] == '~') stored[0] = ' ';
  }
  // std::string orders by unsigned byte values, as the search below compares them.
  std::sort(entries_.begin(), entries_.end());
  std::size_t at = 0;
  for (std::size_t b = 0; b < 256; ++b) {
    first_[b] = static_cast<std::uint32_t>(at);
    while (at < entries_.size() && static_cast<unsigned char>(entries_[at][0]) == b) ++at;
  }
  first_[256] = static_cast<std::uint32_t>(entries_.size());
}

WholeLineDeletion::Verdict ListLineDeletion::Judge(bool line_start, std::string_view text,
                                                   bool ends_line) {
  if (line_start) {
    if (text.empty()) return ends_line && delete_empty_ ? Verdict::Delete : Verdict::Keep;
    seen_ = 0;
  }
  for (const char c : text) {
    if (const Verdict verdict = Step(static_cast<unsigned char>(c));
        verdict != Verdict::Undecided) {
      return verdict;
    }
  }
  if (!ends_line) return Verdict::Undecided;  // an entry longer than the line so far may match
  // An entry is compared with the line as text mode reads it, its newline one LF.
  return Step('\n') == Verdict::Delete ? Verdict::Delete : Verdict::Keep;
}

WholeLineDeletion::Verdict ListLineDeletion::Step(unsigned char byte) {
  if (seen_ == 0) {
    lo_ = first_[byte];
    hi_ = first_[byte + 1];
  } else {
    // The candidates share their first seen_ bytes and are all longer, so they are ordered by
    // their next byte: those with this one stand together.
    const auto begin = entries_.begin();
    const std::size_t at = seen_;
    const auto lo = std::lower_bound(begin + lo_, begin + hi_, byte,
                                     [at](const std::string& e, unsigned char b) {
                                       return static_cast<unsigned char>(e[at]) < b;
                                     });
    const auto hi =
        std::upper_bound(lo, begin + hi_, byte, [at](unsigned char b, const std::string& e) {
          return b < static_cast<unsigned char>(e[at]);
        });
    lo_ = static_cast<std::uint32_t>(lo - begin);
    hi_ = static_cast<std::uint32_t>(hi - begin);
  }
  ++seen_;
  if (lo_ == hi_) return Verdict::Keep;  // no entry begins so
  // An entry that ends here sorts first among those that go on: it is the line's start.
  if (entries_[lo_].size() == seen_) return Verdict::Delete;
  return Verdict::Undecided;
}

WholeLineDeletion::Verdict ListLineDeletion::JudgeEnded() {
  // The line ended before any entry it had begun was complete.
  return Verdict::Keep;
}

}  // namespace kuvane
