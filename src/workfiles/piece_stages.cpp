#include "workfiles/piece_stages.h"

#include <cstring>

#include "pass/text_mode.h"

namespace kuvane::pieces {

void LineStage::Feed(char* data, std::size_t size) {
  if (raw_) {
    if (raw_text_ == RawText::Runs) {
      FeedRuns(data, size);
    } else {
      FeedRawLines(data, size);
    }
    return;
  }
  const char* p = data;
  if (!carry_.empty()) {
    const ChunkCut cut = CutChunk(p, size, carry_.size());
    carry_.append(p, cut.take);
    p += cut.take;
    size -= cut.take;
    if (!cut.complete) return;
    Emit(carry_);
    carry_.clear();
  }
  while (size != 0) {
    const ChunkCut cut = CutChunk(p, size);
    if (!cut.complete) {
      carry_.assign(p, size);
      return;
    }
    Emit(std::string_view(p, cut.take));
    p += cut.take;
    size -= cut.take;
  }
}

void LineStage::EndPiece(bool last) {
  if (last) {
    if (raw_) {
      EndRaw();
    } else if (!carry_.empty()) {
      Emit(carry_);
    }
    carry_.clear();
    transform_.Finish(out_);
  }
  if (link_ != nullptr) link_->Push();
  next_.EndPiece(last);
}

void LineStage::FeedRuns(char* data, std::size_t size) {
  if (size == 0) return;
  if (!carry_.empty()) {  // the CR held back
    carry_ += data[0];
    ++data;
    --size;
    Run(carry_.data(), carry_.size());
    carry_.clear();
  }
  if (EndsWithHeldCr(data, size)) {
    carry_ = '\r';
    --size;
  }
  if (!whole_lines_ && size != 0) {
    // The line under way first, so that the rest is whole lines.
    const char* nl = scan::FindNewline(data, size);
    const std::size_t first = nl != nullptr ? static_cast<std::size_t>(nl - data) + 1 : size;
    Run(data, first);
    data += first;
    size -= first;
  }
  if (size == 0) return;
  if (const void* nl = ::memrchr(data, '\n', size)) {
    const auto lines = static_cast<std::size_t>(static_cast<const char*>(nl) - data) + 1;
    if (transform_.RewriteInPlace(data, lines)) {
      if (count_runs_) runs_counter_.Count(data, lines);
      out_.SetChunk({});
      out_.Write(std::string_view(data, lines));
      data += lines;
      size -= lines;
      if (size == 0) return;
    }
  }
  Run(data, size);
}

void LineStage::Run(char* data, std::size_t size) {
  if (count_runs_) runs_counter_.Count(data, size);
  out_.SetChunk({});
  transform_.Chunk(std::string_view(data, size), out_);
  whole_lines_ = data[size - 1] == '\n';
}

void LineStage::FeedRawLines(char* data, std::size_t size) {
  char* p = data;
  char* const end = data + size;
  while (!carry_.empty() && p != end) {
    const std::size_t room = kRawLineLimit - carry_.size();
    const auto avail = static_cast<std::size_t>(end - p);
    if (char* nl = const_cast<char*>(scan::FindNewline(p, std::min(room, avail)))) {
      carry_.append(p, static_cast<std::size_t>(nl - p) + 1);
      p = nl + 1;
      EmitLine(carry_.data(), carry_.size());
      carry_.clear();
      in_long_ = false;
      break;
    }
    const std::size_t take = std::min(room, avail);
    carry_.append(p, take);
    p += take;
    CutLong();
  }
  if (p == end) return;
  // The whole lines at once where the transform takes them so, each line it leaves (one
  // longer than a chunk) on its own.
  if (const void* last = ::memrchr(p, '\n', static_cast<std::size_t>(end - p))) {
    const char* const lines_end = static_cast<const char*>(last) + 1;
    for (bool first = true; p != lines_end; first = false) {
      out_.SetChunk({});
      const std::size_t taken =
          transform_.RawLines(std::string_view(p, static_cast<std::size_t>(lines_end - p)), out_);
      if (taken == 0 && first) break;  // lines one by one
      if (count_runs_) runs_counter_.Count(p, taken);
      p += taken;
      if (p == lines_end) break;
      const char* nl = scan::FindNewline(p, static_cast<std::size_t>(lines_end - p));
      EmitLine(p, static_cast<std::size_t>(nl - p) + 1);
      p += nl - p + 1;
    }
  }
  scan::NewlineCursor newlines(p, end);
  while (const char* nl = newlines.Next()) {
    EmitLine(p, static_cast<std::size_t>(nl - p) + 1);
    p += nl - p + 1;
  }
  if (p != end) {
    carry_.assign(p, static_cast<std::size_t>(end - p));
    CutLong();
  }
}

void LineStage::CutLong() {
  while (carry_.size() >= kRawLineLimit) {
    EmitText(std::string_view(carry_.data(), kChunkLimit));
    carry_.erase(0, kChunkLimit);
    in_long_ = true;
  }
}

void LineStage::EmitLine(char* line, std::size_t size) {
  const bool ends = line[size - 1] == '\n';
  const std::size_t text = ends ? TextBeforeNewline(line, size - 1) + 1 : size;
  const bool pair = text != size;
  if (!in_long_ && text <= kChunkLimit) {
    ++chunks_read_;
    const std::string_view whole(line, size);
    out_.SetChunk(whole);
    transform_.RawLine(whole, out_);
    return;
  }
  // Text-mode chunks: the pair's CR becomes the newline, in place.
  if (pair) line[size - 2] = '\n';
  for (std::size_t at = 0; at < text; at += kChunkLimit)
    EmitText(std::string_view(line + at, std::min(kChunkLimit, text - at)));
}

void LineStage::EndRaw() {
  if (raw_text_ == RawText::Runs) {
    if (!carry_.empty()) Run(carry_.data(), carry_.size());
    if (count_runs_) runs_counter_.End(1);
  } else if (!carry_.empty()) {
    EmitLine(carry_.data(), carry_.size());
  }
  in_long_ = false;
}

}  // namespace kuvane::pieces
