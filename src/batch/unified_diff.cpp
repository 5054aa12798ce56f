#include "batch/unified_diff.h"

#include <algorithm>

#include "batch/locale_text.h"
#include "platform/shift_jis.h"

namespace kuvane::batch {
namespace {

// Beyond this many differing lines a shortest script costs more time and memory than it is
// worth (the search is quadratic in it); the lines are then paired in order.
constexpr std::size_t kMostEdits = 2000;
constexpr std::size_t kContext = 3;

using Lines = std::vector<std::string_view>;

// Myers' search for a shortest edit script between a[lo_a, hi_a) and b[lo_b, hi_b); false when
// it needs more than `most_edits` edits. Its trace costs about 16 * most_edits^2 bytes.
bool ShortestScript(const Lines& a, const Lines& b, std::size_t lo_a, std::size_t hi_a,
                    std::size_t lo_b, std::size_t hi_b, std::size_t most_edits,
                    std::vector<Edit>& out) {
  const long n = static_cast<long>(hi_a - lo_a);
  const long m = static_cast<long>(hi_b - lo_b);
  const long most = std::min<long>(n + m, static_cast<long>(most_edits));
  const long offset = most + 1;
  std::vector<long> v(static_cast<std::size_t>(2 * most + 3), 0);
  std::vector<std::vector<long>> trace;
  auto at = [&](std::vector<long>& row, long k) -> long& {
    return row[static_cast<std::size_t>(k + offset)];
  };
  auto same = [&](long x, long y) {
    return a[lo_a + static_cast<std::size_t>(x)] == b[lo_b + static_cast<std::size_t>(y)];
  };
  long found = -1;
  for (long d = 0; d <= most && found < 0; ++d) {
    trace.push_back(v);
    for (long k = -d; k <= d; k += 2) {
      long x =
          (k == -d || (k != d && at(v, k - 1) < at(v, k + 1))) ? at(v, k + 1) : at(v, k - 1) + 1;
      long y = x - k;
      while (x < n && y < m && same(x, y)) ++x, ++y;
      at(v, k) = x;
      if (x >= n && y >= m) {
        found = d;
        break;
      }
    }
  }
  if (found < 0) return false;
  std::vector<Edit> reversed;
  long x = n;
  long y = m;
  for (long d = found; d >= 0; --d) {
    std::vector<long>& row = trace[static_cast<std::size_t>(d)];
    const long k = x - y;
    const long prev_k = (k == -d || (k != d && at(row, k - 1) < at(row, k + 1))) ? k + 1 : k - 1;
    const long prev_x = at(row, prev_k);
    const long prev_y = prev_x - prev_k;
    while (x > prev_x && y > prev_y) {
      --x, --y;
      reversed.push_back(
          {EditKind::Keep, lo_a + static_cast<std::size_t>(x), lo_b + static_cast<std::size_t>(y)});
    }
    if (d > 0) {
      if (x == prev_x) {
        reversed.push_back({EditKind::Insert, 0, lo_b + static_cast<std::size_t>(prev_y)});
      } else {
        reversed.push_back({EditKind::Delete, lo_a + static_cast<std::size_t>(prev_x), 0});
      }
    }
    x = prev_x;
    y = prev_y;
  }
  out.insert(out.end(), reversed.rbegin(), reversed.rend());
  return true;
}

// Pairs the lines in order: equal lines are kept; a line is taken as deleted while there are
// more original lines left than result lines and a line a little further on is the next
// result line; otherwise it is taken as changed into the next result line.
void PairInOrder(const Lines& a, const Lines& b, std::size_t i, std::size_t hi_a, std::size_t j,
                 std::size_t hi_b, std::vector<Edit>& out) {
  constexpr std::size_t kLookAhead = 64;
  while (i < hi_a && j < hi_b) {
    if (a[i] == b[j]) {
      out.push_back({EditKind::Keep, i++, j++});
      continue;
    }
    const std::size_t surplus = (hi_a - i) - std::min(hi_a - i, hi_b - j);
    std::size_t found = 0;
    for (std::size_t k = 1; k <= std::min(surplus, kLookAhead); ++k) {
      if (a[i + k] == b[j]) {
        found = k;
        break;
      }
    }
    if (found != 0) {
      for (std::size_t k = 0; k < found; ++k) out.push_back({EditKind::Delete, i++, 0});
    } else {
      out.push_back({EditKind::Delete, i++, 0});
      out.push_back({EditKind::Insert, 0, j++});
    }
  }
  while (i < hi_a) out.push_back({EditKind::Delete, i++, 0});
  while (j < hi_b) out.push_back({EditKind::Insert, 0, j++});
}

// `line` without its newline, decoded; undecodable characters as \xNN.
std::string Shown(std::string_view line, TextConverter decode) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (std::optional<std::string> text = decode(line)) return *text;
  std::string shown;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t size = IsLeadByte(line[i]) && i + 1 < line.size() ? 2 : 1;
    const std::string_view character = line.substr(i, size);
    if (std::optional<std::string> text = decode(character)) {
      shown += *text;
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      for (const char c : character) {
        const auto byte = static_cast<unsigned char>(c);
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 15];
      }
    }
    i += size;
  }
  return shown;
}

// "3,2" of a hunk header: the first line (the one before when there is none) and the count,
// which is left off when it is 1.
std::string Range(std::size_t first, std::size_t count) {
  if (count == 1) return std::to_string(first + 1);
  return std::to_string(count == 0 ? first : first + 1) + "," + std::to_string(count);
}

}  // namespace

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t size = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, size));
    text.remove_prefix(size);
  }
  return lines;
}

std::vector<Edit> DiffLines(const Lines& before, const Lines& after) {
  return DiffLines(before, after, kMostEdits);
}

std::vector<Edit> DiffLines(const Lines& before, const Lines& after, std::size_t most_edits) {
  // The lines alike at both ends need no search.
  std::size_t head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  std::size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
    ++tail;
  std::vector<Edit> edits;
  for (std::size_t i = 0; i < head; ++i) edits.push_back({EditKind::Keep, i, i});
  const std::size_t hi_a = before.size() - tail;
  const std::size_t hi_b = after.size() - tail;
  const std::size_t kept = edits.size();
  if (most_edits == 0 ||
      !ShortestScript(before, after, head, hi_a, head, hi_b, most_edits, edits)) {
    edits.resize(kept);
    PairInOrder(before, after, head, hi_a, head, hi_b, edits);
  }
  for (std::size_t t = tail; t > 0; --t)
    edits.push_back({EditKind::Keep, before.size() - t, after.size() - t});
  return edits;
}

namespace {

// The hunks of `edits` between `a` and `b`, whose first lines are the lines `old_base` and
// `new_base` of their files.
void AppendHunks(const Lines& a, const Lines& b, const std::vector<Edit>& edits,
                 std::size_t old_base, std::size_t new_base, TextConverter decode,
                 std::string& out) {
  auto line_of = [&](const Edit& e, bool old_side) {
    return old_side ? a[e.old_line] : b[e.new_line];
  };
  auto append_line = [&](char mark, std::string_view line) {
    out += mark;
    out += Shown(line, decode);
    out += '\n';
    if (!line.ends_with('\n')) out += "\\ No newline at end of file\n";
  };

  std::size_t e = 0;
  while (e < edits.size()) {
    if (edits[e].kind == EditKind::Keep) {
      ++e;
      continue;
    }
    // A hunk: from kContext kept lines before this change to kContext after the last change
    // that lies within 2 * kContext kept lines of the one before it.
    std::size_t start = e;
    for (std::size_t c = 0; c < kContext && start > 0 && edits[start - 1].kind == EditKind::Keep;
         ++c)
      --start;
    std::size_t end = e;
    while (true) {
      while (end < edits.size() && edits[end].kind != EditKind::Keep) ++end;
      std::size_t keep_run = 0;
      while (end + keep_run < edits.size() && edits[end + keep_run].kind == EditKind::Keep)
        ++keep_run;
      if (end + keep_run < edits.size() && keep_run <= 2 * kContext) {
        end += keep_run;
        continue;
      }
      end += std::min(keep_run, kContext);
      break;
    }
    // Where the hunk starts on each side: the first line it shows, or where it would stand.
    std::size_t old_first = 0;
    std::size_t new_first = 0;
    std::size_t old_count = 0;
    std::size_t new_count = 0;
    bool old_set = false;
    bool new_set = false;
    for (std::size_t i = start; i < end; ++i) {
      const Edit& edit = edits[i];
      if (edit.kind != EditKind::Insert) {
        if (!old_set) old_first = edit.old_line, old_set = true;
        ++old_count;
      }
      if (edit.kind != EditKind::Delete) {
        if (!new_set) new_first = edit.new_line, new_set = true;
        ++new_count;
      }
    }
    // A side without lines in the hunk stands after the lines before it.
    if (!old_set || !new_set) {
      std::size_t old_before = 0;
      std::size_t new_before = 0;
      for (std::size_t i = 0; i < start; ++i) {
        if (edits[i].kind != EditKind::Insert) ++old_before;
        if (edits[i].kind != EditKind::Delete) ++new_before;
      }
      if (!old_set) old_first = old_before;
      if (!new_set) new_first = new_before;
    }
    out += "@@ -" + Range(old_base + old_first, old_count) + " +" +
           Range(new_base + new_first, new_count) + " @@\n";
    for (std::size_t i = start; i < end;) {
      if (edits[i].kind == EditKind::Keep) {
        append_line(' ', line_of(edits[i], true));
        ++i;
        continue;
      }
      // A run of changes: its deleted lines, then its added lines.
      std::size_t run_end = i;
      while (run_end < end && edits[run_end].kind != EditKind::Keep) ++run_end;
      for (std::size_t r = i; r < run_end; ++r)
        if (edits[r].kind == EditKind::Delete) append_line('-', line_of(edits[r], true));
      for (std::size_t r = i; r < run_end; ++r)
        if (edits[r].kind == EditKind::Insert) append_line('+', line_of(edits[r], false));
      i = run_end;
    }
    e = end;
  }
}

}  // namespace

std::string UnifiedDiff(std::string_view name, std::string_view before, std::string_view after,
                        TextConverter decode) {
  LineComparison counter(
      [&before](char* dst, std::size_t max) {
        const std::size_t n = std::min(max, before.size());
        before.copy(dst, n);
        before.remove_prefix(n);
        return n;
      },
      LineComparison::Diff{std::string(name), decode});
  counter.Add(after);
  counter.Finish();
  return counter.TakeDiff();
}

LineFigures CountChanges(std::string_view before, std::string_view after) {
  LineComparison counter(
      [&before](char* dst, std::size_t max) {
        const std::size_t n = std::min(max, before.size());
        before.copy(dst, n);
        before.remove_prefix(n);
        return n;
      },
      std::nullopt);
  counter.Add(after);
  return counter.Finish();
}

namespace {

// Lines read ahead of the result, so that lines deleted before the next alike are in hand.
constexpr std::size_t kReadAhead = 64;
// The most lines the file is read ahead of the result to find lines deleted.
constexpr std::size_t kMostAhead = 4096;
// The edits a stretch's shortest script may have: its trace then stays within a megabyte.
constexpr std::size_t kStretchEdits = 256;
// Lines alike at the end of both that make a place to count a stretch by itself.
constexpr std::size_t kSyncLines = 2 * kContext + 1;

}  // namespace

LineComparison::LineComparison(Reader read_original, std::optional<Diff> diff,
                               std::size_t sync_bytes, std::size_t most_bytes)
    : read_original_(std::move(read_original)),
      diff_(std::move(diff)),
      sync_bytes_(sync_bytes),
      most_bytes_(most_bytes) {}

// Moves the file's next line into old_lines_; false at its end.
bool LineComparison::ReadOriginalLine() {
  while (!original_ended_) {
    const std::size_t end = original_part_.find('\n');
    if (end != std::string::npos) {
      old_lines_.push_back(original_part_.substr(0, end + 1));
      original_part_.erase(0, end + 1);
      Held();
      return true;
    }
    char buffer[16384];
    const std::size_t n = read_original_(buffer, sizeof buffer);
    if (n == 0) {
      original_ended_ = true;
      break;
    }
    original_part_.append(buffer, n);
  }
  if (original_part_.empty()) return false;
  old_lines_.push_back(std::move(original_part_));
  original_part_.clear();
  Held();
  return true;
}

// A stretch within sync_bytes_ is searched as a whole text is; a longer one for fewer edits, so
// that its search stays within a megabyte.
std::size_t LineComparison::StretchEdits() const {
  return held_bytes_ <= sync_bytes_ ? kMostEdits : kStretchEdits;
}

// Takes the file's line just read into the count of what is held and the index of its lines.
void LineComparison::Held() {
  const std::string& line = old_lines_.back();
  held_bytes_ += line.size();
  old_bytes_ += line.size();
  old_at_.emplace(std::hash<std::string_view>{}(line), old_base_ + old_lines_.size() - 1);
}

// Counts the first `old_count` and `new_count` lines held as a stretch of their own, with a
// shortest script of at most `most_edits` edits else paired in order, and drops them.
void LineComparison::Count(std::size_t old_count, std::size_t new_count, std::size_t most_edits,
                           std::size_t carried) {
  const Lines a(old_lines_.begin(), old_lines_.begin() + static_cast<std::ptrdiff_t>(old_count));
  const Lines b(new_lines_.begin(), new_lines_.begin() + static_cast<std::ptrdiff_t>(new_count));
  const std::vector<Edit> edits = DiffLines(a, b, most_edits);
  bool changes = false;
  for (const Edit& edit : edits) {
    changes |= edit.kind != EditKind::Keep;
    if (edit.kind == EditKind::Delete) figures_.bytes_changed += a[edit.old_line].size();
  }
  if (diff_ && changes) {
    if (!changed_) {
      // A name that needs quoting is quoted with its prefix, as patch programs read it.
      diff_text_ += "--- " + QuoteNameForLocale("a/" + diff_->name) + "\n+++ " +
                    QuoteNameForLocale("b/" + diff_->name) + "\n";
    }
    AppendHunks(a, b, edits, old_base_, new_base_, diff_->decode, diff_text_);
  }
  changed_ |= changes;
  // The last lines alike stay for the context of the next stretch's first hunk.
  old_count -= carried;
  new_count -= carried;
  figures_.lines_read += old_count;
  figures_.lines_written += new_count;
  new_base_ += new_count;
  for (std::size_t i = 0; i < old_count; ++i) {
    const std::string& line = old_lines_.front();
    held_bytes_ -= line.size();
    old_bytes_ -= line.size();
    auto [at, end] = old_at_.equal_range(std::hash<std::string_view>{}(line));
    while (at != end && at->second != old_base_) ++at;
    if (at != end) old_at_.erase(at);
    old_lines_.pop_front();
    ++old_base_;
  }
  for (std::size_t i = 0; i < new_count; ++i) {
    held_bytes_ -= new_lines_.front().size();
    new_lines_.pop_front();
  }
}

void LineComparison::TryCut() {
  const std::size_t nb = new_lines_.size();
  while (old_lines_.size() < nb + kReadAhead && ReadOriginalLine()) {
  }
  if (held_bytes_ < sync_bytes_ || nb < kSyncLines) return;
  // The first place in the file after which its last lines are the result's last lines, found
  // among the places of the file's lines like the result's last.
  const std::size_t na = old_lines_.size();
  std::size_t sync = na + 1;
  auto [at, end] = old_at_.equal_range(std::hash<std::string_view>{}(new_lines_[nb - 1]));
  for (; at != end; ++at) {
    const std::size_t p = at->second - old_base_ + 1;
    if (p < std::max(nb, kSyncLines) || p >= sync) continue;
    bool alike = true;
    for (std::size_t k = 1; k <= kSyncLines && alike; ++k)
      alike = old_lines_[p - k] == new_lines_[nb - k];
    if (alike) sync = p;
  }
  if (sync <= na) return Count(sync, nb, StretchEdits(), kContext);
  if (held_bytes_ >= most_bytes_) {
    const std::size_t paired = std::min(na, nb);
    return Count(paired, paired, 0, 0);
  }
  // Lines deleted beyond the read-ahead: the file is read two lines for each of the result,
  // gaining on it, up to half the most held, so that what a stretch paired in order leaves
  // stays bounded.
  if (old_bytes_ < most_bytes_ / 2 && na < nb + kMostAhead && ReadOriginalLine())
    ReadOriginalLine();
}

void LineComparison::Add(std::string_view result) {
  while (!result.empty()) {
    const std::size_t end = result.find('\n');
    if (end == std::string_view::npos) {
      result_part_.append(result);
      return;
    }
    result_part_.append(result.substr(0, end + 1));
    result.remove_prefix(end + 1);
    new_lines_.push_back(std::move(result_part_));
    result_part_.clear();
    held_bytes_ += new_lines_.back().size();
    TryCut();
  }
}

LineFigures LineComparison::Finish() {
  while (ReadOriginalLine()) {
  }
  if (!result_part_.empty()) {
    new_lines_.push_back(std::move(result_part_));
    result_part_.clear();
  }
  Count(old_lines_.size(), new_lines_.size(), StretchEdits(), 0);
  figures_.lines_deleted = figures_.lines_read > figures_.lines_written
                               ? figures_.lines_read - figures_.lines_written
                               : 0;
  return figures_;
}

}  // namespace kuvane::batch
