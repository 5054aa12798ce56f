// Passes run over pieces on several workers against the same passes chained through one reader,
// for arbitrary text, piece sizes, worker counts and chains: the same bytes, the same counts,
// the same line ends found. The reference reads and writes text mode by the plain rule: CR LF
// becomes a newline, a Ctrl-Z ends the text, every newline is written as CR LF (or kept as it
// is, for an output that keeps line feeds).

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "convert/case_conversion.h"
#include "convert/width_conversion.h"
#include "fuzz_support.h"
#include "lines/line_deletion.h"
#include "lines/tab_expansion.h"
#include "transformed_source.h"
#include "workfiles/chunk_reader.h"
#include "workfiles/piece_pipeline.h"

using namespace kuvane;
using namespace kuvane::fuzz;

namespace {

std::string ReadAsText(std::string_view raw) {
  std::string text;
  for (std::size_t i = 0; i < raw.size() && raw[i] != '\x1a'; ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text += raw[i];
  }
  return text;
}

std::string WriteAsText(std::string_view text) {
  std::string raw;
  for (char c : text) {
    if (c == '\n') raw += '\r';
    raw += c;
  }
  return raw;
}

// Whether a CR LF pair, and a line feed alone, end a line of the text before any Ctrl-Z.
void LineEndsOf(std::string_view raw, bool& crlf, bool& lone_lf) {
  crlf = lone_lf = false;
  for (std::size_t i = 0; i < raw.size() && raw[i] != '\x1a'; ++i)
    if (raw[i] == '\n') (i != 0 && raw[i - 1] == '\r' ? crlf : lone_lf) = true;
}

// Where the chunks of `file` start, as a reader cuts them: in text mode (`pairs`) the CR of a
// CR LF pair is no byte of text.
std::vector<std::uint64_t> ChunkStarts(std::string_view file, bool pairs) {
  std::vector<std::uint64_t> starts;
  std::size_t text = 0;  // bytes of text of the chunk under way
  for (std::size_t i = 0; i < file.size(); ++i) {
    const bool pair = pairs && file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n';
    if (text == 0) starts.push_back(i);
    if (pair) ++i;
    ++text;
    if (file[i] == '\n' || text == kChunkLimit) text = 0;
  }
  return starts;
}

// Marks in order, the first at the first chunk, none more than kIndexEvery after the one before
// or before the end, each where its chunk starts.
void CheckMarks(const ChunkMarks& marks, const std::vector<std::uint64_t>& starts) {
  const auto chunks = static_cast<std::int64_t>(starts.size());
  FUZZ_CHECK(chunks == 0 || (!marks.empty() && marks[0].chunk == 0));
  std::int64_t previous = -kIndexEvery;
  for (const ChunkMark& mark : marks) {
    FUZZ_CHECK(mark.chunk > previous && mark.chunk - previous <= kIndexEvery);
    FUZZ_CHECK(mark.chunk < chunks);
    FUZZ_CHECK(mark.offset == starts[static_cast<std::size_t>(mark.chunk)]);
    previous = mark.chunk;
  }
  FUZZ_CHECK(chunks - previous <= kIndexEvery);
}

struct Transforms {
  std::vector<std::unique_ptr<LineTransform>> lines;
  std::vector<std::unique_ptr<BlockTransform>> blocks;
  StageChain chain;
};

// The passes named by the bits of `pick`, in a fixed order.
Transforms Make(std::uint8_t pick, int tab_width, const WidthGroupOptions& width) {
  Transforms t;
  auto line = [&](std::unique_ptr<LineTransform> p) {
    t.chain.push_back({p.get(), nullptr});
    t.lines.push_back(std::move(p));
  };
  if (pick & 1) line(std::make_unique<TabExpansion>(tab_width));
  if (pick & 2) {
    t.blocks.push_back(std::make_unique<TabCommaExchange>(TabCommaDirection::CommasToTabs));
    t.chain.push_back({nullptr, t.blocks.back().get()});
  }
  if (pick & 4) line(std::make_unique<WidthConversion>(width));
  if (pick & 8) line(std::make_unique<BlankLineDeletion>());
  if (pick & 16) line(std::make_unique<KanaConversion>(static_cast<std::int16_t>(pick >> 7)));
  if (pick & 32) line(std::make_unique<CaseConversion>(static_cast<std::int16_t>(pick >> 6 & 1)));
  if (pick & 64) line(std::make_unique<EmptyLineDeletion>());
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::uint8_t pick = in.Byte();
  const std::size_t piece = 2 + in.Byte() % 64 * (1 + in.Byte() % 8);
  const std::uint8_t how = in.Byte();
  const unsigned workers = 1 + how % 4;
  const bool keep_newlines = (how & 4) != 0;
  const int tab_width = 1 + in.Byte() % 9;
  WidthGroupOptions width;
  width.hiragana = in.Option();
  width.katakana = in.Option();
  width.alpha = in.Option();
  width.digit = in.Option();
  width.other = in.Option();
  const std::string_view raw = in.Rest();

  // The reference: one chain of transforms over the whole text.
  Transforms plain = Make(pick, tab_width, width);
  const std::string text = ReadAsText(raw);
  MemorySource source(text);
  std::vector<std::unique_ptr<ByteSource>> sources;
  ByteSource* last = &source;
  std::int64_t first_read = -1;
  kuvane::testing::TransformedSource* first_line = nullptr;
  kuvane::testing::TransformedSource* last_line = nullptr;
  for (const ChainStage& stage : plain.chain) {
    if (stage.line != nullptr) {
      auto s = std::make_unique<kuvane::testing::TransformedSource>(*last, *stage.line);
      if (first_line == nullptr) first_line = s.get();
      last_line = s.get();
      sources.push_back(std::move(s));
    } else {
      sources.push_back(
          std::make_unique<kuvane::testing::BlockTransformedSource>(*last, *stage.block));
    }
    last = sources.back().get();
  }
  StringSink expected_text;
  Pump(*last, expected_text);
  if (first_line != nullptr) first_read = first_line->chunks_read();

  // The pieces: a chain of its own for each worker.
  std::vector<Transforms> own;
  std::vector<StageChain> chains;
  for (unsigned i = 0; i < workers; ++i) {
    own.push_back(Make(pick, tab_width, width));
    chains.push_back(own.back().chain);
  }
  std::size_t at = 0;
  std::string written;
  PieceIo io;
  io.mode = Mode::Text;
  io.output_mode = keep_newlines ? Mode::Binary : Mode::Text;
  // Now and then a size known beforehand, right or wrong: it only bounds the workers.
  if (how & 8) io.size_hint = raw.size() >> (how >> 6);
  io.read = [&](char* dst, std::size_t max) {
    // Now and then fewer bytes than asked for, as a pipe gives them.
    const std::size_t n = std::min({max, raw.size() - at, 1 + (at * 7 + max) % 300});
    std::memcpy(dst, raw.data() + at, n);
    at += n;
    return n;
  };
  io.write = [&](const char* bytes, std::size_t n) { written.append(bytes, n); };
  // Now and then the results as many runs at once, none gathered.
  if (how & 32) {
    io.write_runs = [&](std::span<iovec> runs) {
      for (const iovec& run : runs)
        written.append(static_cast<const char*>(run.iov_base), run.iov_len);
    };
  }
  io.index_chunks = (pick & 1) != 0;
  io.index_source = io.index_chunks && (how & 16) != 0;
  const PieceCounts counts = RunPieces(io, chains, piece);

  FUZZ_CHECK(written == (keep_newlines ? expected_text.bytes : WriteAsText(expected_text.bytes)));
  bool crlf = false;
  bool lone_lf = false;
  LineEndsOf(raw, crlf, lone_lf);
  FUZZ_CHECK(counts.read_crlf == crlf);
  FUZZ_CHECK(counts.read_lone_lf == lone_lf);
  if (io.index_chunks) {
    const std::vector<std::uint64_t> starts = ChunkStarts(written, !keep_newlines);
    FUZZ_CHECK(counts.chunks == static_cast<std::int64_t>(starts.size()));
    CheckMarks(counts.marks, starts);
  }
  if (io.index_source) {
    // The input's index, in the input as read: up to a Ctrl-Z.
    CheckMarks(counts.source_marks,
               ChunkStarts(raw.substr(0, std::min(raw.find('\x1a'), raw.size())), true));
  }
  if (first_line != nullptr) {
    FUZZ_CHECK(counts.chunks_read == first_read);
    FUZZ_CHECK(counts.chunks_written == last_line->chunks_written());
  }
  return 0;
}
