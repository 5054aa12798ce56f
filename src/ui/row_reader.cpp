#include "ui/row_reader.h"

#include "convert/sjis_tables.h"
#include "ui/sjis_text.h"
#include "workfiles/viewer_index.h"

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

RowReader::RowReader(const FileToRead& file) : file_(file), reader_(file, Mode::Text) {}

bool RowReader::ReadInto(std::string& chunk) {
  std::string_view view;
  if (!ReadChunkInPlace(reader_, spill_, view)) return false;
  chunk.assign(view);
  return true;
}

bool RowReader::Seek(std::int64_t row) {
  bool leaves_lead = false;
  if (row > 0) {
    // The rows above are skipped without being looked at, all but the one just above: whether
    // it leaves a lead byte to this row shows from its own bytes. A byte outside the lead-byte
    // range always ends a character, so the walk starts after the last such byte.
    // The file's chunk index takes the reader near the row above at once.
    if (SeekToChunk(reader_, file_, row - 1) < row - 1 || !ReadInto(current_)) return false;
    const std::string_view above(current_);
    std::size_t from = 0;
    bool certain = row == 1;  // the first row starts on a character
    for (std::size_t i = above.size(); i-- > 0;) {
      if (!IsLeadByte(static_cast<std::uint8_t>(above[i]))) {
        from = i + 1;
        certain = true;
        break;
      }
    }
    leaves_lead = certain ? LeavesLead(above.substr(from), false) : LeadLeftBefore(row);
  }
  have_current_ = ReadInto(current_);
  skip_first_ = have_current_ && leaves_lead && ContinuesCharacter(current_);
  return have_current_;
}

bool RowReader::LeadLeftBefore(std::int64_t row) {
  // A row above made of lead-range bytes only: the line is walked from its start.
  FileReader again(file_, Mode::Text);
  Chunk spill;
  bool leaves_lead = false;
  std::string_view view;
  for (std::int64_t k = 0; k < row && ReadChunkInPlace(again, spill, view); ++k) {
    const bool skip = leaves_lead && ContinuesCharacter(view);
    leaves_lead = LeavesLead(view, skip);
  }
  return leaves_lead;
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
