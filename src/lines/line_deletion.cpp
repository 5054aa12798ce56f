#include "lines/line_deletion.h"

#include <algorithm>

#include "workfiles/scan.h"

namespace kuvane {

void WholeLineDeletion::Chunk(std::string_view chunk, PassOutput& out) { Take(chunk, false, out); }

void WholeLineDeletion::RawLine(std::string_view line, PassOutput& out) { Take(line, true, out); }

std::size_t WholeLineDeletion::RawLines(std::string_view lines, PassOutput& out) {
  if (state_ != State::LineStart) return 0;
  // Each line is judged whole and the kept ones written as they stand.
  kept_.clear();
  std::int64_t kept_lines = 0;
  const char* const data = lines.data();
  std::size_t start = 0;
  scan::NewlineCursor newlines(data, data + lines.size());
  while (const char* nl = newlines.Next()) {
    const auto end = static_cast<std::size_t>(nl - data) + 1;
    std::size_t text = end - 1 - start;
    if (text != 0 && data[end - 2] == '\r') --text;  // the CR of the line end
    // A line longer than a chunk is judged by its text-mode chunks in turn (its last one the
    // newline alone when the text fills the others), as they would come.
    const std::size_t chunks = text / kChunkLimit + 1;
    Verdict verdict = Verdict::Undecided;
    for (std::size_t k = 0; verdict == Verdict::Undecided; ++k) {
      const std::size_t from = k * kChunkLimit;
      const bool last = k + 1 == chunks;
      const std::size_t to = last ? text : from + kChunkLimit;
      verdict = Judge(k == 0, std::string_view(data + start + from, to - from), last);
    }
    if (verdict == Verdict::Keep) {
      if (!kept_.empty() && kept_.back().second == start) {
        kept_.back().second = end;
      } else {
        kept_.emplace_back(start, end);
      }
      kept_lines += static_cast<std::int64_t>(chunks);
    }
    start = end;
  }
  for (const auto& [from, to] : kept_) out.Write(std::string_view(data + from, to - from));
  out.CountKeptChunks(kept_lines);
  return start;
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
  std::size_t text = size - (ends_line ? 1 : 0);
  // A whole line as the file holds it: the CR of its CR LF is no byte of its text.
  if (raw && ends_line && text != 0 && chunk[text - 1] == '\r') --text;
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
