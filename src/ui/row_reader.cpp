#include "ui/row_reader.h"

#include "ui/sjis_text.h"

namespace kuvane::ui {

namespace {

bool EndsLine(std::string_view chunk) { return !chunk.empty() && chunk.back() == '\n'; }

// Whether the chunk, its first byte taken by the row above when `skip_first`, leaves a lead
// byte for its successor's first byte to complete.
bool LeavesLead(std::string_view chunk, bool skip_first) {
  if (EndsLine(chunk)) return false;
  if (skip_first && !chunk.empty()) chunk.remove_prefix(1);
  return EndsInsideCharacter(chunk);
}

}  // namespace

RowReader::RowReader(const std::string& path) : reader_(path, Mode::Text) {}

bool RowReader::ReadInto(std::string& chunk) {
  std::string_view view;
  if (!ReadChunkInPlace(reader_, spill_, view)) return false;
  chunk.assign(view);
  return true;
}

bool RowReader::Seek(std::int64_t row) {
  // The rows above are read without copying; only the chunks of a long line are walked.
  bool leaves_lead = false;
  std::string_view view;
  for (std::int64_t k = 0; k < row; ++k) {
    if (!ReadChunkInPlace(reader_, spill_, view)) return false;
    const bool skip = leaves_lead && ContinuesCharacter(view);
    leaves_lead = LeavesLead(view, skip);
  }
  have_current_ = ReadInto(current_);
  skip_first_ = have_current_ && leaves_lead && ContinuesCharacter(current_);
  return have_current_;
}

bool RowReader::Next(Row& row) {
  if (!have_current_) return false;
  const bool have_next = ReadInto(next_);
  std::string_view bytes(current_);
  if (skip_first_ && !bytes.empty()) bytes.remove_prefix(1);
  row.ends_line = EndsLine(bytes);
  const bool joins = have_next && LeavesLead(current_, skip_first_) && ContinuesCharacter(next_);
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  if (row.ends_line && nul == std::string_view::npos) bytes.remove_suffix(1);
  row.bytes.assign(bytes);
  if (joins && nul == std::string_view::npos) row.bytes += next_.front();
  skip_first_ = joins;
  current_.swap(next_);
  have_current_ = have_next;
  return true;
}

}  // namespace kuvane::ui
