#include "workfiles/piece_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/scratch_file.h"
#include "simd/line_scan.h"
#include "simd/scan.h"
#include "workfiles/chunk.h"
#include "workfiles/raw_chunk_counter.h"

namespace kuvane {

namespace {

constexpr char kCtrlZ = 0x1A;
// A line pass's output is handed to the next pass in runs of about this size, so the next pass
// reads whole runs in place while they are still in the cache.
constexpr std::size_t kLinkBatch = 64 * 1024;
// The pieces of all workers together (two each, when there are several) stay within this much
// input, so that memory does not grow with the number of cores.
constexpr std::size_t kPiecesMemory = 4 << 20;
constexpr std::size_t kMinPiece = 64 * 1024;
constexpr std::size_t kMaxPiece = 1 << 20;

std::size_t EnvironmentNumber(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  return *end == '\0' ? static_cast<std::size_t>(value) : 0;
}

// Takes a stage's input: bytes it may change in place, valid during the call.
class Stage {
 public:
  virtual ~Stage() = default;
  // A piece begins; `raw`: its text comes as the file holds it, each newline a CR LF pair (see
  // RawText), rather than as text mode reads it.
  virtual void StartPiece(bool raw) = 0;
  virtual void Feed(char* data, std::size_t size) = 0;
  // All of the piece has been fed; `last`: the input ends with it.
  virtual void EndPiece(bool last) = 0;
};

// A piece's result as the file is to hold it: a run of segments, each either bytes of the
// piece's input that come out as they stand, written from where they lie, or bytes gathered in
// memory up to a limit; what goes beyond the limit waits before them in a scratch file (the
// widest tab stops can make megabytes of one line). Unless the output takes many runs in one
// write, a short run of the input between gathered bytes is gathered too, so that the file is
// written in large runs.
class ResultBytes {
 public:
  ResultBytes(std::size_t limit, bool gather)
      : limit_(limit), short_input_(gather ? kShortInput : 0) {}

  std::size_t limit() const { return limit_; }
  // The piece's input, as long as the result is gathered.
  void SetInput(const char* input, std::size_t size) {
    input_ = input;
    input_size_ = size;
  }
  bool InInput(const char* data, std::size_t size) const {
    return input_ != nullptr && data >= input_ && size <= input_size_ &&
           data - input_ <= static_cast<std::ptrdiff_t>(input_size_ - size);
  }
  // Bytes of the input, as they stand: they wait until the run they are part of is known.
  void AddInput(const char* data, std::size_t size) {
    if (data != run_end_) {
      PlaceRun();
      run_ = data;
    }
    run_end_ = data + size;
  }
  // Room for `size` <= limit() more bytes, and the slack of a CR LF copy past them.
  char* Room(std::size_t size) {
    PlaceRun();
    if (used_ + size > limit_) Spill();
    Reserve(used_ + size);
    return buffer_.get() + used_;
  }
  // `size` bytes were put in the room.
  void Added(std::size_t size) {
    if (size == 0) return;
    if (!segments_.empty() && !segments_.back().input) {
      segments_.back().size += size;
    } else {
      segments_.push_back({false, used_, size});
    }
    used_ += size;
    total_ += size;
  }
  std::uint64_t size() const {
    return spilled_ + total_ + static_cast<std::uint64_t>(run_end_ - run_);
  }

  void WriteTo(const PieceIo& io) {
    PlaceRun();
    if (scratch_ != nullptr) {
      // All of it from the scratch file, read back through the buffer.
      Spill();
      scratch_->Rewind();
      while (spilled_ != 0) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(spilled_, capacity_));
        scratch_->Read(buffer_.get(), n);
        io.write(buffer_.get(), n);
        spilled_ -= n;
      }
      scratch_.reset();
    }
    if (io.write_runs) {
      runs_.clear();
      for (const Segment& segment : segments_)
        runs_.push_back({const_cast<char*>(Bytes(segment)), segment.size});
      io.write_runs(runs_);
    } else {
      for (const Segment& segment : segments_) io.write(Bytes(segment), segment.size);
    }
    segments_.clear();
    used_ = 0;
    total_ = 0;
  }

 private:
  struct Segment {
    bool input;  // of the input, else of the buffer
    std::size_t offset;
    std::size_t size;
  };
  // A run of the input shorter than this is gathered when bytes are gathered after it.
  static constexpr std::size_t kShortInput = 16 * 1024;

  const char* Bytes(const Segment& segment) const {
    return (segment.input ? input_ : buffer_.get()) + segment.offset;
  }

  // The run of the input waiting is a segment of its own, or gathered when it is short.
  void PlaceRun() {
    const auto size = static_cast<std::size_t>(run_end_ - run_);
    if (size == 0) return;
    const char* const run = run_;
    run_ = run_end_ = nullptr;
    if (size >= short_input_) {
      segments_.push_back({true, static_cast<std::size_t>(run - input_), size});
      total_ += size;
      return;
    }
    if (used_ + size > limit_) Spill();
    Reserve(used_ + size);
    std::memcpy(buffer_.get() + used_, run, size);
    Added(size);
  }

  // Grows by doubling up to the limit.
  void Reserve(std::size_t size) {
    if (size <= capacity_) return;
    const std::size_t capacity = std::min(limit_, std::max(size, 2 * capacity_));
    AlignedBuffer grown = NewAlignedBuffer(capacity + 32);
    if (used_ != 0) std::memcpy(grown.get(), buffer_.get(), used_);
    buffer_ = std::move(grown);
    capacity_ = capacity;
  }

  // Everything placed so far goes to the scratch file.
  void Spill() {
    if (scratch_ == nullptr) scratch_ = std::make_unique<ScratchFile>();
    for (const Segment& segment : segments_) scratch_->Write(Bytes(segment), segment.size);
    spilled_ += total_;
    segments_.clear();
    used_ = 0;
    total_ = 0;
  }

  std::size_t limit_;
  std::size_t short_input_;
  const char* input_ = nullptr;
  std::size_t input_size_ = 0;
  const char* run_ = nullptr;  // the run of the input not yet placed
  const char* run_end_ = nullptr;
  std::vector<Segment> segments_;
  std::vector<iovec> runs_;  // the segments as the output takes them
  std::uint64_t total_ = 0;  // bytes in the segments
  AlignedBuffer buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::unique_ptr<ScratchFile> scratch_;
  std::uint64_t spilled_ = 0;
};

// The end of a worker's chain: writes the piece's result into the piece's ResultBytes, with
// `crlf` each newline as CR LF (but in a raw piece, whose newlines are CR LF already), and
// counts its chunks.
class PieceResult final : public Stage, public ByteSink {
 public:
  PieceResult(bool crlf, bool index) : crlf_(crlf), text_(crlf), index_(index) {}

  void Bind(ResultBytes& bytes) { bytes_ = &bytes; }
  void StartPiece(bool raw) override {
    text_ = crlf_ && !raw;
    index_of_.Start();
  }
  void Feed(char* data, std::size_t size) override { Put(data, size); }
  void EndPiece(bool last) override {
    if (last) index_of_.End(bytes_->size());
  }
  void Write(const char* data, std::size_t size) override { Put(data, size); }

  void Put(const char* data, std::size_t size) {
    if (!text_ && bytes_->InInput(data, size)) {
      // Bytes of the piece as they stand: written from where they are.
      if (index_) index_of_.Count(data, size, bytes_->size());
      bytes_->AddInput(data, size);
      return;
    }
    const std::size_t limit = bytes_->limit();
    while (size != 0) {
      // In text mode every byte may become two.
      const std::size_t part = std::min(size, text_ ? limit / 2 : limit);
      char* const to = bytes_->Room(text_ ? 2 * part : part);
      const std::size_t put = text_ ? scan::CopyWithCrLf(to, data, part) : part;
      if (!text_) std::memcpy(to, data, part);
      // The chunks are counted in the bytes as the file is to hold them.
      if (index_) index_of_.Count(to, put, bytes_->size());
      bytes_->Added(put);
      data += part;
      size -= part;
    }
  }

  // The piece's chunk starts as (chunk, offset) from the piece's first chunk and byte, every
  // kIndexEvery chunks, and how many chunks start in the piece.
  const ChunkMarks& marks() const { return index_of_.marks(); }
  std::int64_t starts() const { return index_of_.starts(); }

 private:
  const bool crlf_;  // the output is in text mode
  bool text_;        // each newline is to be written as CR LF: text mode, and not raw
  bool index_;
  ResultBytes* bytes_ = nullptr;
  // The result's index. Where the newlines are not written as CR LF, each is one byte and a
  // CR before one is text.
  RawChunkCounter index_of_{true, crlf_};
};

// Gathers a line pass's output and hands it to the next stage in runs.
class Link final : public ByteSink {
 public:
  explicit Link(Stage& next) : next_(next) { bytes_.reserve(kLinkBatch + kChunkLimit); }
  void Write(const char* data, std::size_t size) override {
    bytes_.append(data, size);
    if (bytes_.size() >= kLinkBatch) Push();
  }
  void Push() {
    if (bytes_.empty()) return;
    next_.Feed(bytes_.data(), bytes_.size());
    bytes_.clear();
  }

 private:
  Stage& next_;
  std::string bytes_;
};

// Writes a text-mode output into raw text: each newline as CR LF.
class CrLfSink final : public ByteSink {
 public:
  explicit CrLfSink(ByteSink& next) : next_(next) {}
  void Write(const char* data, std::size_t size) override {
    if (buffer_.empty()) buffer_.resize(2 * kPart + 32);
    while (size != 0) {
      const std::size_t part = std::min(size, kPart);
      next_.Write(buffer_.data(), scan::CopyWithCrLf(buffer_.data(), data, part));
      data += part;
      size -= part;
    }
  }

 private:
  static constexpr std::size_t kPart = 4096;
  ByteSink& next_;
  std::string buffer_;
};

// A line pass: its input cut into chunks where they lie, as ReadChunk would cut it. A chunk
// that a run's end cuts short waits for the next run.
//
// A raw piece is cut at its CR LF line ends instead: a transform that takes raw lines gets each
// line whole where its text fits in a chunk, and the text-mode chunks of a longer line with its
// output written back with CR LF; one that takes raw runs gets the runs as they come.
class LineStage final : public Stage {
 public:
  LineStage(LineTransform& transform, Stage& next, ByteSink* direct, bool count_runs = false)
      : transform_(transform),
        raw_text_(transform.raw_text()),
        next_(next),
        link_(direct == nullptr ? std::make_unique<Link>(next) : nullptr),
        out_(direct != nullptr ? *direct : *link_),
        crlf_sink_(direct != nullptr ? *direct : *link_),
        long_out_(crlf_sink_),
        runs_counter_(false),
        count_runs_(count_runs) {}

  RawText raw_text() const { return raw_text_; }

  void StartPiece(bool raw) override {
    raw_ = raw;
    next_.StartPiece(raw);
  }

  void Feed(char* data, std::size_t size) override {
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
      const std::size_t room = std::min(kChunkLimit - carry_.size(), size);
      const char* nl = scan::FindNewline(p, room);
      const std::size_t take = nl != nullptr ? static_cast<std::size_t>(nl - p) + 1 : room;
      carry_.append(p, take);
      p += take;
      size -= take;
      if (nl == nullptr && carry_.size() < kChunkLimit) return;
      Emit(carry_);
      carry_.clear();
    }
    while (size != 0) {
      const std::size_t window = std::min(kChunkLimit, size);
      const char* nl = scan::FindNewline(p, window);
      std::size_t n = window;
      if (nl != nullptr) {
        n = static_cast<std::size_t>(nl - p) + 1;
      } else if (window < kChunkLimit) {
        carry_.assign(p, size);
        return;
      }
      Emit(std::string_view(p, n));
      p += n;
      size -= n;
    }
  }

  void EndPiece(bool last) override {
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

  std::int64_t chunks_read() const { return chunks_read_ + runs_counter_.starts(); }
  std::int64_t chunks_written() const { return out_.chunks_written() + long_out_.chunks_written(); }

 private:
  void Emit(std::string_view chunk) {
    ++chunks_read_;
    out_.SetChunk(chunk);
    transform_.Chunk(chunk, out_);
  }
  // A chunk of text as text mode reads it, inside a raw piece.
  void EmitText(std::string_view chunk) {
    ++chunks_read_;
    long_out_.SetChunk(chunk);
    transform_.Chunk(chunk, long_out_);
  }

  // Raw runs: all of it at once, but for a CR at the end, which waits for its LF so that no pair
  // is parted. A run of whole lines with nothing held before it may be rewritten in place.
  void FeedRuns(char* data, std::size_t size) {
    if (size == 0) return;
    if (!carry_.empty()) {  // the CR held back
      carry_ += data[0];
      ++data;
      --size;
      Run(carry_.data(), carry_.size());
      carry_.clear();
    }
    if (size != 0 && data[size - 1] == '\r') {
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
  void Run(char* data, std::size_t size) {
    if (count_runs_) runs_counter_.Count(data, size);
    out_.SetChunk({});
    transform_.Chunk(std::string_view(data, size), out_);
    whole_lines_ = data[size - 1] == '\n';
  }

  // Raw lines: each line whole while it fits; a line begun in an earlier run is gathered in
  // `carry_` up to its newline, or until it is known to be longer than a chunk, when its
  // text-mode chunks go out as they fill.
  void FeedRawLines(char* data, std::size_t size) {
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
  // A gathered line that reaches kRawLineLimit bytes without a newline holds more than a chunk of
  // text: its first chunk goes out (no CR among those bytes ends the line).
  void CutLong() {
    while (carry_.size() >= kRawLineLimit) {
      EmitText(std::string_view(carry_.data(), kChunkLimit));
      carry_.erase(0, kChunkLimit);
      in_long_ = true;
    }
  }
  // A line that ends in `line`, from its start (or from a chunk of it when in_long_).
  void EmitLine(char* line, std::size_t size) {
    const bool ends = line[size - 1] == '\n';
    const bool pair = ends && size >= 2 && line[size - 2] == '\r';
    const std::size_t text = pair ? size - 1 : size;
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
  void EndRaw() {
    if (raw_text_ == RawText::Runs) {
      if (!carry_.empty()) Run(carry_.data(), carry_.size());
      if (count_runs_) runs_counter_.End(1);
    } else if (!carry_.empty()) {
      EmitLine(carry_.data(), carry_.size());
    }
    in_long_ = false;
  }

  // A raw line of this many bytes without a newline holds more than a chunk of text.
  static constexpr std::size_t kRawLineLimit = kChunkLimit + 2;

  LineTransform& transform_;
  const RawText raw_text_;
  Stage& next_;
  std::unique_ptr<Link> link_;
  PassOutput out_;
  CrLfSink crlf_sink_;
  PassOutput long_out_;  // the output of a long line's text-mode chunks in a raw piece
  std::string carry_;
  bool raw_ = false;
  bool in_long_ = false;          // carry_ holds a long line from one of its text-mode chunks on
  bool whole_lines_ = true;       // the runs so far ended with a newline
  RawChunkCounter runs_counter_;  // counts the chunks of raw runs
  const bool count_runs_;
  std::int64_t chunks_read_ = 0;
};

class BlockStage final : public Stage {
 public:
  BlockStage(BlockTransform& transform, Stage& next) : transform_(transform), next_(next) {}
  void StartPiece(bool raw) override { next_.StartPiece(raw); }
  void Feed(char* data, std::size_t size) override {
    transform_.Block(data, size);
    next_.Feed(data, size);
  }
  void EndPiece(bool last) override { next_.EndPiece(last); }

 private:
  BlockTransform& transform_;
  Stage& next_;
};

struct Piece {
  std::uint64_t seq = 0;
  std::uint64_t offset = 0;  // of its first byte in the input
  std::size_t size = 0;
  bool last = false;
};

// A piece from its read until its result is written: a worker fills one, and while it waits for
// its turn to be written the worker goes on with another.
struct Slot {
  // A piece's result is kept in memory up to twice the piece, as CR LF may double it.
  Slot(std::size_t piece, bool gather) : result(2 * piece, gather) {}

  Piece piece;
  std::size_t owner = 0;  // the worker that fills it
  AlignedBuffer input;    // allocated with the first piece
  // Written as it was read, or else `result`.
  bool unchanged = false;
  ResultBytes result;
  // The result's chunk index and the input's, from the piece's first chunk and byte.
  ChunkMarks marks;
  std::int64_t starts = 0;
  ChunkMarks source_marks;
  std::int64_t source_starts = 0;
};

// One worker's chain and what it carries from piece to piece.
class Worker {
 public:
  Worker(const StageChain& chain, bool text, bool crlf, bool index, bool index_source,
         bool count_read)
      : text_(text),
        crlf_(crlf),
        index_(text && index),
        index_source_(text && index_source),
        result_(crlf, text && index) {
    Stage* next = &result_;
    const auto first_line = std::find_if(chain.begin(), chain.end(),
                                         [](const ChainStage& stage) { return stage.line; });
    raw_chain_ = !chain.empty();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      if (it->line != nullptr) {
        auto stage =
            std::make_unique<LineStage>(*it->line, *next, next == &result_ ? &result_ : nullptr,
                                        count_read && &*it == &*first_line);
        if (stage->raw_text() == RawText::No) raw_chain_ = false;
        if (last_line_ == nullptr) last_line_ = stage.get();
        first_line_ = stage.get();
        next = stage.get();
        stages_.push_back(std::move(stage));
      } else {
        stages_.push_back(std::make_unique<BlockStage>(*it->block, *next));
        next = stages_.back().get();
      }
    }
    first_ = next;
  }

  // Runs the slot's piece through the chain into the slot's result.
  void Process(Slot& slot) {
    const Piece& piece = slot.piece;
    char* p = slot.input.get();
    std::size_t n = piece.size;
    if (index_source_) CountSource(slot);
    LineEnds ends;
    if (text_) {
      ends = ChosenLineScanKernel().line_ends(p, n);
      read_crlf_ |= ends.crlf;
      read_lone_lf_ |= ends.lone_lf;
    }
    // A piece of whole lines that the translations in and out give back unchanged: without a
    // pass it is written as it was read, and a chain whose transforms take raw text runs over it
    // as it stands.
    const bool whole_lines = !continues_line_ && (piece.last || (n != 0 && p[n - 1] == '\n'));
    continues_line_ = !whole_lines && !piece.last;
    const bool as_read = text_ ? (crlf_ ? !ends.lone_lf : !ends.crlf) : !crlf_;
    // Written as read, its index is the input's (both counts stand at a chunk's start between
    // whole lines).
    slot.unchanged = stages_.empty() && as_read && (!index_ || whole_lines);
    if (slot.unchanged) {
      if (index_) {
        if (!index_source_) CountSource(slot);
        slot.marks = slot.source_marks;
        slot.starts = slot.source_starts;
      }
      return;
    }
    const bool raw =
        text_ && crlf_ && ends.crlf && as_read && whole_lines && (raw_chain_ || stages_.empty());
    slot.result.SetInput(p, n);
    result_.Bind(slot.result);
    first_->StartPiece(raw);
    if (text_ && ends.crlf && !raw) n = scan::DropCrOfCrLf(p, n);
    if (n != 0) first_->Feed(p, n);
    first_->EndPiece(piece.last);
    slot.marks = result_.marks();
    slot.starts = result_.starts();
  }

  void CountSource(Slot& slot) {
    source_.Start();
    source_.Count(slot.input.get(), slot.piece.size);
    if (slot.piece.last) source_.End(slot.piece.size);
    slot.source_marks = source_.marks();
    slot.source_starts = source_.starts();
  }

  std::int64_t chunks_read() const {
    return first_line_ != nullptr ? first_line_->chunks_read() : 0;
  }
  std::int64_t chunks_written() const {
    return last_line_ != nullptr ? last_line_->chunks_written() : 0;
  }
  bool read_crlf() const { return read_crlf_; }
  bool read_lone_lf() const { return read_lone_lf_; }

 private:
  bool text_;
  bool crlf_;
  bool read_crlf_ = false;
  bool read_lone_lf_ = false;
  bool index_;
  bool index_source_;
  RawChunkCounter source_;
  PieceResult result_;
  std::vector<std::unique_ptr<Stage>> stages_;
  Stage* first_ = nullptr;
  LineStage* first_line_ = nullptr;
  LineStage* last_line_ = nullptr;
  bool raw_chain_ = false;       // every transform of the chain takes raw text
  bool continues_line_ = false;  // the last piece ended inside a line, which this one goes on
};

class Run {
 public:
  // Each worker has `slots_each` slots of its own.
  Run(const PieceIo& io, std::size_t piece_bytes, std::size_t workers, std::size_t slots_each)
      : io_(io),
        text_(io.mode == Mode::Text),
        // Two bytes at least: a CR held back at a piece's end then never fills the next piece
        // alone. An input known to be smaller takes a buffer of its size.
        piece_(std::max<std::size_t>(io.size_hint != 0
                                         ? std::min<std::uint64_t>(piece_bytes, io.size_hint + 1)
                                         : piece_bytes,
                                     2)),
        ring_(workers * slots_each, nullptr) {
    free_.resize(workers);
    for (std::size_t w = 0; w < workers; ++w) {
      freed_.push_back(std::make_unique<std::condition_variable>());
      for (std::size_t i = 0; i < slots_each; ++i) {
        slots_.push_back(std::make_unique<Slot>(piece_, !io.write_runs));
        slots_.back()->owner = w;
        free_[w].push_back(slots_.back().get());
      }
    }
  }

  bool text() const { return text_; }

  // The calling thread does all the work: the progress is told between pieces.
  void WorkAlone(Worker& worker) {
    alone_ = true;
    Work(worker, 0);
  }
  std::exception_ptr failure() const { return failure_; }

  void Work(Worker& worker, int index) {
    try {
      auto told = std::chrono::steady_clock::now();
      while (Slot* slot = FreeSlot(static_cast<std::size_t>(index))) {
        if (!Take(index, *slot)) {
          Release(slot);
          break;
        }
        if (alone_ && io_.progress) {
          const auto now = std::chrono::steady_clock::now();
          if (now - told >= kProgressInterval) {
            told = now;
            if (!io_.progress(bytes_read_.load(std::memory_order_relaxed))) throw PiecesStopped();
          }
        }
        worker.Process(*slot);
        Deliver(slot);
      }
    } catch (...) {
      Fail(std::current_exception());
    }
    std::lock_guard lock(out_mutex_);
    ++finished_;
    done_.notify_all();
  }

  void Fail(std::exception_ptr failure) {
    {
      std::lock_guard lock(out_mutex_);
      if (!failure_) failure_ = failure;
      failed_ = true;
      for (const auto& freed : freed_) freed->notify_all();
      done_.notify_all();
    }
    std::lock_guard lock(in_mutex_);
    in_failed_ = true;
    taken_.notify_all();
  }

  // Waits until every worker has finished or one has failed; returns the failure, if any.
  std::exception_ptr Wait(int workers) {
    std::unique_lock lock(out_mutex_);
    const auto over = [&] { return failed_ || finished_ == workers; };
    while (!done_.wait_for(lock, kProgressInterval, over)) {
      if (!io_.progress) continue;
      lock.unlock();
      const bool go_on = io_.progress(bytes_read_.load(std::memory_order_relaxed));
      if (!go_on) Fail(std::make_exception_ptr(PiecesStopped()));
      lock.lock();
    }
    return failure_;
  }

  std::uint64_t bytes_read() const { return bytes_read_.load(); }
  ChunkMarks TakeMarks() { return std::move(marks_); }
  ChunkMarks TakeSourceMarks() { return std::move(source_marks_); }
  std::int64_t chunks() const { return chunk_base_; }

 private:
  // A slot to read the next piece into, once one is free; null once the run has failed.
  Slot* FreeSlot(std::size_t worker) {
    std::unique_lock lock(out_mutex_);
    std::vector<Slot*>& free = free_[worker];
    freed_[worker]->wait(lock, [&] { return failed_ || !free.empty(); });
    if (failed_) return nullptr;
    Slot* slot = free.back();
    free.pop_back();
    return slot;
  }
  // Under out_mutex_.
  void Free(Slot* slot) {
    free_[slot->owner].push_back(slot);
    freed_[slot->owner]->notify_one();
  }
  void Release(Slot* slot) {
    std::lock_guard lock(out_mutex_);
    Free(slot);
  }

  // The piece is done: it waits for its turn, and unless another worker is writing already,
  // this one writes every piece whose turn has come, in order.
  void Deliver(Slot* slot) {
    std::unique_lock lock(out_mutex_);
    ring_[slot->piece.seq % ring_.size()] = slot;
    if (writing_) return;
    writing_ = true;
    for (;;) {
      Slot*& next = ring_[next_write_ % ring_.size()];
      if (failed_ || next == nullptr) break;
      Slot* const turn = next;
      next = nullptr;
      lock.unlock();
      try {
        Write(*turn);
      } catch (...) {
        lock.lock();
        writing_ = false;
        Free(turn);
        throw;
      }
      lock.lock();
      ++next_write_;
      Free(turn);
    }
    writing_ = false;
  }

  // Writes the slot's result and adds its marks, in the file's terms, to the output's index.
  void Write(Slot& slot) {
    std::uint64_t size = slot.piece.size;
    if (slot.unchanged) {
      if (size != 0) io_.write(slot.input.get(), size);
    } else {
      size = slot.result.size();
      slot.result.WriteTo(io_);
    }
    if (!io_.index_chunks) return;
    for (const ChunkMark& mark : slot.marks)
      marks_.push_back({chunk_base_ + mark.chunk, byte_base_ + mark.offset});
    chunk_base_ += slot.starts;
    byte_base_ += size;
    if (!io_.index_source) return;
    for (const ChunkMark& mark : slot.source_marks)
      source_marks_.push_back({source_base_ + mark.chunk, slot.piece.offset + mark.offset});
    source_base_ += slot.source_starts;
  }

  // Reads the worker's next piece into the slot; false when there is none.
  bool Take(int index, Slot& slot) {
    std::unique_lock lock(in_mutex_);
    taken_.wait(lock, [&] { return in_failed_ || reserved_ < 0 || reserved_ == index; });
    if (in_failed_ || ended_) return false;
    if (!slot.input) slot.input = NewAlignedBuffer(piece_);
    char* const buf = slot.input.get();
    Piece& piece = slot.piece;
    if (leftover_size_ != 0) std::memcpy(buf, leftover_.get(), leftover_size_);
    std::size_t size = leftover_size_;
    leftover_size_ = 0;
    bool end = false;
    while (size < piece_) {
      std::size_t n = io_.read(buf + size, piece_ - size);
      bytes_read_.fetch_add(n, std::memory_order_relaxed);
      if (n == 0) {
        end = true;
        break;
      }
      if (text_) {
        if (const void* z = std::memchr(buf + size, kCtrlZ, n)) {
          n = static_cast<std::size_t>(static_cast<const char*>(z) - (buf + size));
          size += n;
          end = true;
          break;
        }
      }
      size += n;
    }
    piece.seq = next_seq_++;
    piece.offset = cut_bytes_;
    piece.last = end;
    reserved_ = -1;
    if (end) {
      ended_ = true;
    } else if (const void* nl = ::memrchr(buf, '\n', size)) {
      const auto cut = static_cast<std::size_t>(static_cast<const char*>(nl) - buf) + 1;
      leftover_size_ = size - cut;
      if (!leftover_) leftover_ = NewAlignedBuffer(piece_);
      std::memcpy(leftover_.get(), buf + cut, leftover_size_);
      size = cut;
    } else {
      // A line longer than the piece: its next piece goes to this worker too. A CR at the cut
      // waits for the byte that says whether it ends the line.
      if (text_ && size != 0 && buf[size - 1] == '\r') {
        if (!leftover_) leftover_ = NewAlignedBuffer(piece_);
        leftover_[0] = '\r';
        leftover_size_ = 1;
        --size;
      }
      reserved_ = index;
    }
    piece.size = size;
    cut_bytes_ += size;
    taken_.notify_all();
    return true;
  }

  const PieceIo& io_;
  bool text_;
  bool alone_ = false;
  std::size_t piece_;  // a piece holds at most this much input

  std::mutex in_mutex_;
  std::condition_variable taken_;
  AlignedBuffer leftover_;  // input read past the last piece's end: less than a piece
  std::size_t leftover_size_ = 0;
  int reserved_ = -1;  // the worker whose line the last piece cut, or -1
  bool ended_ = false;
  bool in_failed_ = false;
  std::uint64_t next_seq_ = 0;
  std::uint64_t cut_bytes_ = 0;                // input handed out in pieces so far
  std::atomic<std::uint64_t> bytes_read_ = 0;  // read under in_mutex_, looked at by the caller

  std::vector<std::unique_ptr<Slot>> slots_;
  std::mutex out_mutex_;
  // Each worker's slots, which stay on its core's cache; a slot of its was freed, or a worker
  // failed.
  std::vector<std::vector<Slot*>> free_;
  std::vector<std::unique_ptr<std::condition_variable>> freed_;
  std::condition_variable done_;  // a worker finished, or one failed
  // The pieces done and not yet written, each at its number modulo the slots: those in flight
  // are fewer than the slots, from next_write_ on.
  std::vector<Slot*> ring_;
  std::uint64_t next_write_ = 0;
  bool writing_ = false;  // a worker is writing the pieces whose turn has come
  // The output's index, added to by the worker that writes.
  ChunkMarks marks_;
  std::int64_t chunk_base_ = 0;
  std::uint64_t byte_base_ = 0;
  ChunkMarks source_marks_;
  std::int64_t source_base_ = 0;
  int finished_ = 0;
  bool failed_ = false;
  std::exception_ptr failure_;
};

}  // namespace

PieceSettings DefaultPieceSettings(std::size_t useful) {
  PieceSettings settings;
  std::size_t workers = EnvironmentNumber("KUVANE_WORKERS");
  if (workers == 0) {
    workers = std::min({static_cast<std::size_t>(std::thread::hardware_concurrency()), useful,
                        kMaxDefaultWorkers});
  }
  settings.workers = static_cast<unsigned>(std::clamp<std::size_t>(workers, 1, 64));
  settings.piece_bytes = DefaultPieceBytes(settings.workers);
  return settings;
}

std::size_t DefaultPieceBytes(std::size_t workers) {
  const std::size_t piece = EnvironmentNumber("KUVANE_PIECE_BYTES");
  if (piece != 0) return piece;
  return std::clamp(kPiecesMemory / (workers <= 1 ? 1 : 2 * workers), kMinPiece, kMaxPiece);
}

std::size_t UsableWorkers(const PieceIo& io, std::size_t workers, std::size_t piece_bytes) {
  if (io.size_hint == 0) return workers;
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(workers, io.size_hint / std::max<std::size_t>(piece_bytes, 2) + 1));
}

PieceCounts RunPieces(const PieceIo& io, std::span<const StageChain> chains,
                      std::size_t piece_bytes) {
  static const StageChain kCopy;
  if (chains.empty()) chains = {&kCopy, 1};
  const std::size_t used = UsableWorkers(io, chains.size(), piece_bytes);
  // With several workers, two pieces each: one being worked on while the other waits its turn.
  Run run(io, piece_bytes, used, used == 1 ? 1 : 2);
  const bool crlf = io.output_mode == Mode::Text;
  std::vector<std::unique_ptr<Worker>> workers;
  for (std::size_t i = 0; i < used; ++i)
    workers.push_back(std::make_unique<Worker>(chains[i], run.text(), crlf, io.index_chunks,
                                               io.index_source, io.count_chunks_read));
  std::exception_ptr failure;
  if (workers.size() == 1) {
    run.WorkAlone(*workers.front());
    failure = run.failure();
    if (failure && io.failing) io.failing(failure);
  } else {
    std::vector<std::thread> threads;
    try {
      for (std::size_t i = 0; i < workers.size(); ++i)
        threads.emplace_back(&Run::Work, &run, std::ref(*workers[i]), static_cast<int>(i));
    } catch (...) {
      run.Fail(std::current_exception());
    }
    failure = run.Wait(static_cast<int>(threads.size()));
    if (failure && io.failing) io.failing(failure);
    for (std::thread& thread : threads) thread.join();
  }
  if (failure) std::rethrow_exception(failure);

  PieceCounts counts;
  for (const auto& worker : workers) {
    if (io.count_chunks_read) counts.chunks_read += worker->chunks_read();
    counts.chunks_written += worker->chunks_written();
    counts.read_crlf |= worker->read_crlf();
    counts.read_lone_lf |= worker->read_lone_lf();
  }
  counts.bytes_read = run.bytes_read();
  counts.marks = run.TakeMarks();
  counts.chunks = run.chunks();
  counts.source_marks = run.TakeSourceMarks();
  return counts;
}

PieceIo FilePieceIo(FileReader& input, FileWriter& output) {
  PieceIo io;
  io.mode = input.mode();
  io.output_mode = output.mode();
  io.read = [&input](char* dst, std::size_t max) { return input.ReadRaw(dst, max); };
  io.write = [&output](const char* data, std::size_t size) { output.WriteRaw(data, size); };
  io.write_runs = [&output](std::span<iovec> runs) { output.WriteRawRuns(runs); };
  return io;
}

}  // namespace kuvane
