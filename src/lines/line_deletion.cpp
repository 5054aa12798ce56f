#include "lines/line_deletion.h"

#include <algorithm>

namespace kuvane {

namespace {

bool EndsLine(std::string_view chunk) { return !chunk.empty() && chunk.back() == '\n'; }

}  // namespace

void WholeLineDeletion::Chunk(std::string_view chunk, PassOutput& out) {
  const bool ends_line = EndsLine(chunk);
  switch (state_) {
    case State::Keeping:
      out.WriteKeptChunk(chunk);
      break;
    case State::Deleting:
      break;
    case State::LineStart:
    case State::Holding: {
      Verdict verdict = Judge(state_ == State::LineStart, chunk);
      if (verdict == Verdict::Undecided && ends_line) verdict = JudgeEnded();
      Decide(verdict, chunk, ends_line, out);
      return;
    }
  }
  if (ends_line) state_ = State::LineStart;
}

void WholeLineDeletion::Decide(Verdict verdict, std::string_view chunk, bool ends_line,
                               PassOutput& out) {
  switch (verdict) {
    case Verdict::Keep:
      held_.Release(out);
      out.WriteKeptChunk(chunk);
      state_ = ends_line ? State::LineStart : State::Keeping;
      break;
    case Verdict::Delete:
      held_.Drop();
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

WholeLineDeletion::Verdict EmptyLineDeletion::Judge(bool, std::string_view chunk) {
  // Only a line's first chunk is judged: it decides at once.
  return chunk == "\n" ? Verdict::Delete : Verdict::Keep;
}

WholeLineDeletion::Verdict EmptyLineDeletion::JudgeEnded() { return Verdict::Keep; }

// --- the blank line ---

WholeLineDeletion::Verdict BlankLineDeletion::Judge(bool line_start, std::string_view chunk) {
  if (line_start) pending_lead_ = false;
  const auto* p = reinterpret_cast<const unsigned char*>(chunk.data());
  const auto* const end = p + chunk.size();
  if (p == end) return Verdict::Undecided;
  if (pending_lead_) {
    // The full-width space can straddle two chunks.
    if (*p != 0x40) return Verdict::Keep;
    pending_lead_ = false;
    ++p;
  }
  while (p != end) {
    switch (*p) {
      case 0x20:
      case 0x09:
      case 0x08:
        ++p;
        break;
      case '\n':
        return Verdict::Delete;
      case 0x81:
        if (p + 1 == end) {
          pending_lead_ = true;
          return Verdict::Undecided;
        }
        if (p[1] != 0x40) return Verdict::Keep;
        p += 2;
        break;
      default:
        return Verdict::Keep;
    }
  }
  return Verdict::Undecided;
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

WholeLineDeletion::Verdict ListLineDeletion::Judge(bool line_start, std::string_view chunk) {
  if (line_start) {
    if (chunk == "\n") return delete_empty_ ? Verdict::Delete : Verdict::Keep;
    if (chunk.empty()) return Verdict::Keep;
    seen_ = 0;
    lo_ = 0;
    hi_ = static_cast<std::uint32_t>(entries_.size());
  }
  const auto begin = entries_.begin();
  for (const char c : chunk) {
    const auto byte = static_cast<unsigned char>(c);
    if (seen_ == 0) {
      lo_ = first_[byte];
      hi_ = first_[byte + 1];
    } else {
      // The candidates share their first seen_ bytes and are all longer, so they are ordered
      // by their next byte: those with this one stand together.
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
  }
  // An entry longer than the line so far may still match once more of the line is seen.
  return EndsLine(chunk) ? Verdict::Keep : Verdict::Undecided;
}

WholeLineDeletion::Verdict ListLineDeletion::JudgeEnded() {
  // The line ended before any entry it had begun was complete.
  return Verdict::Keep;
}

}  // namespace kuvane
