#include "lines/line_deletion.h"

#include <algorithm>
#include <cstring>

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
      Verdict verdict = Judge(held_, chunk);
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
      Release(out);
      out.WriteKeptChunk(chunk);
      state_ = ends_line ? State::LineStart : State::Keeping;
      break;
    case Verdict::Delete:
      held_.clear();
      held_chunks_.clear();
      state_ = ends_line ? State::LineStart : State::Deleting;
      break;
    case Verdict::Undecided:
      held_.append(chunk);
      held_chunks_.push_back(chunk.size());
      state_ = State::Holding;
      break;
  }
}

void WholeLineDeletion::Release(PassOutput& out) {
  std::size_t at = 0;
  for (std::size_t size : held_chunks_) {
    out.WriteKeptChunk(std::string_view(held_).substr(at, size));
    at += size;
  }
  held_.clear();
  held_chunks_.clear();
}

void WholeLineDeletion::Finish(PassOutput& out) {
  if (state_ == State::Holding) {
    if (JudgeEnded() == Verdict::Delete) {
      held_.clear();
      held_chunks_.clear();
    } else {
      Release(out);
    }
  }
  state_ = State::LineStart;
}

// --- the empty line ---

WholeLineDeletion::Verdict EmptyLineDeletion::Judge(std::string_view, std::string_view chunk) {
  // Only a line's first chunk is judged: it decides at once.
  return chunk == "\n" ? Verdict::Delete : Verdict::Keep;
}

WholeLineDeletion::Verdict EmptyLineDeletion::JudgeEnded() { return Verdict::Keep; }

// --- the blank line ---

WholeLineDeletion::Verdict BlankLineDeletion::Judge(std::string_view seen, std::string_view chunk) {
  if (seen.empty()) pending_lead_ = false;  // a new line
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
  for (std::uint32_t i = 0; i < entries_.size(); ++i) {
    by_first_[static_cast<unsigned char>(entries_[i][0])].push_back(i);
  }
}

namespace {

enum class Prefix { Mismatch, Match, Partial };

// Compares `entry` with the start of the line whose bytes so far are `a` followed by `b`.
// Partial: the line so far is a proper prefix of the entry.
Prefix ComparePrefix(std::string_view entry, std::string_view a, std::string_view b) {
  const std::size_t seen = a.size() + b.size();
  const std::size_t n = std::min(entry.size(), seen);
  const std::size_t in_a = std::min(n, a.size());
  if (std::memcmp(entry.data(), a.data(), in_a) != 0) return Prefix::Mismatch;
  if (n > in_a && std::memcmp(entry.data() + in_a, b.data(), n - in_a) != 0) {
    return Prefix::Mismatch;
  }
  return entry.size() <= seen ? Prefix::Match : Prefix::Partial;
}

}  // namespace

WholeLineDeletion::Verdict ListLineDeletion::Judge(std::string_view seen, std::string_view chunk) {
  if (seen.empty() && chunk == "\n") return delete_empty_ ? Verdict::Delete : Verdict::Keep;
  const std::string_view first = seen.empty() ? chunk : seen;
  if (first.empty()) return Verdict::Keep;
  bool partial = false;
  for (std::uint32_t i : by_first_[static_cast<unsigned char>(first[0])]) {
    switch (ComparePrefix(entries_[i], seen, chunk)) {
      case Prefix::Match:
        return Verdict::Delete;
      case Prefix::Partial:
        partial = true;
        break;
      case Prefix::Mismatch:
        break;
    }
  }
  // An entry longer than the line so far may still match once more of the line is seen.
  return partial && !EndsLine(chunk) ? Verdict::Undecided : Verdict::Keep;
}

WholeLineDeletion::Verdict ListLineDeletion::JudgeEnded() {
  // The line ended before any entry it had begun was complete.
  return Verdict::Keep;
}

}  // namespace kuvane
