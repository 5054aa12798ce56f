// The tab and line passes over the generated text, each beside the shell tool that does the
// nearest thing.

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "lines/line_deletion.h"
#include "lines/tab_expansion.h"
#include "pass/transform.h"
#include "simd/scan.h"
#include "window_pass_of.h"
#include "workfiles/chunk_reader.h"

namespace {

using kuvane::bench::BenchContext;

void Exchange(BenchContext& ctx, kuvane::TabCommaDirection direction) {
  kuvane::bench::RunWindowPassOf<kuvane::TabCommaExchange>(ctx, kuvane::Recount::None, direction);
}

template <typename Deletion, typename... Args>
void DeleteLines(BenchContext& ctx, const Args&... args) {
  kuvane::bench::RunWindowPassOf<Deletion>(ctx, kuvane::Recount::ChunksWritten, args...);
}

// The input in memory, read once (untimed), for the cases that time a transform alone.
const std::string& InputInMemory(BenchContext& ctx) {
  static std::string bytes;
  if (bytes.empty()) {
    std::ifstream in(ctx.input, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return bytes;
}

// Takes the output into one reused buffer of a writer's size, its newlines as CR LF where asked.
class BufferSink final : public kuvane::ByteSink {
 public:
  void Write(const char* data, std::size_t size) override {
    if (used_ + 2 * size + 32 > buffer_.size()) used_ = 0;  // as a writer hands a full buffer on
    if (crlf) {
      used_ += kuvane::scan::CopyWithCrLf(buffer_.data() + used_, data, size);
    } else {
      std::memcpy(buffer_.data() + used_, data, size);
      used_ += size;
    }
  }
  bool crlf = false;

 private:
  std::vector<char> buffer_ = std::vector<char>(128 * 1024 + 2 * 1024);
  std::size_t used_ = 0;
};

// Feeds one line in text mode: its CR LF dropped, cut into chunks.
void FeedTextLine(kuvane::LineTransform& transform, kuvane::PassOutput& out, const char* line,
                  std::size_t size, std::string& scratch) {
  scratch.assign(line, size);
  const std::size_t text = kuvane::scan::DropCrOfCrLf(scratch.data(), scratch.size());
  for (std::size_t at = 0; at < text; at += kuvane::kChunkLimit) {
    const std::string_view chunk(scratch.data() + at, std::min(kuvane::kChunkLimit, text - at));
    out.SetChunk(chunk);
    transform.Chunk(chunk, out);
  }
}

// One transform over the whole input on one thread, the lines fed as the file holds them (`raw`)
// or each in text mode with its output's newlines written as CR LF: the per-line cost of the
// transform and of the translation that feeding it whole lines spares.
void FeedInMemory(BenchContext& ctx, kuvane::LineTransform& transform, bool raw) {
  const std::string& input = InputInMemory(ctx);
  if (raw && transform.raw_text() != kuvane::RawText::Lines) raw = false;
  BufferSink sink;
  kuvane::PassOutput out(sink);
  std::string scratch;
  const char* p = input.data();
  const char* const end = p + input.size();
  while (p != end) {
    const char* newline = kuvane::scan::FindNewline(p, static_cast<std::size_t>(end - p));
    const char* const next = newline != nullptr ? newline + 1 : end;
    const auto size = static_cast<std::size_t>(next - p);
    const bool crlf = newline != nullptr && newline != p && newline[-1] == '\r';
    if (raw && (crlf || newline == nullptr) && size - (crlf ? 1 : 0) <= kuvane::kChunkLimit) {
      sink.crlf = false;
      const std::string_view line(p, size);
      out.SetChunk(line);
      transform.Chunk(line, out);
    } else {
      sink.crlf = true;
      FeedTextLine(transform, out, p, size, scratch);
    }
    p = next;
  }
  transform.Finish(out);
}

void Setup(BenchContext& ctx) { InputInMemory(ctx); }

}  // namespace

// The transforms alone, in memory on one thread.
#define KUVANE_LINES_IN_MEMORY(what, make)                                                 \
  KUVANE_BENCH_CASE_WITH_SETUP("lines: " what ", in memory, text-mode chunks", "", Setup,  \
                               [](BenchContext& ctx) {                                     \
                                 auto transform = make;                                    \
                                 FeedInMemory(ctx, *transform, false);                     \
                               });                                                         \
  KUVANE_BENCH_CASE_WITH_SETUP("lines: " what ", in memory, whole CR LF lines", "", Setup, \
                               [](BenchContext& ctx) {                                     \
                                 auto transform = make;                                    \
                                 FeedInMemory(ctx, *transform, true);                      \
                               })

KUVANE_LINES_IN_MEMORY("expand tabs", std::make_unique<kuvane::TabExpansion>(4));
KUVANE_LINES_IN_MEMORY("delete empty lines", std::make_unique<kuvane::EmptyLineDeletion>());
KUVANE_LINES_IN_MEMORY("delete blank lines", std::make_unique<kuvane::BlankLineDeletion>());
KUVANE_LINES_IN_MEMORY("delete by list",
                       std::make_unique<kuvane::ListLineDeletion>(
                           std::vector<std::string>{"abc", "~~", "#", "//", "\x81\x9a", "\x8c\x8e"},
                           true));

KUVANE_BENCH_CASE("lines: expand tabs", "expand -t 4 \"$IN\" > \"$OUT\"", [](BenchContext& ctx) {
  kuvane::bench::RunWindowPassOf<kuvane::TabExpansion>(ctx, kuvane::Recount::None, 4);
});

KUVANE_BENCH_CASE("lines: tabs to commas", "tr '\\t' ',' < \"$IN\" > \"$OUT\"",
                  [](BenchContext& ctx) {
                    Exchange(ctx, kuvane::TabCommaDirection::TabsToCommas);
                  });

KUVANE_BENCH_CASE("lines: commas to tabs", "tr ',' '\\t' < \"$IN\" > \"$OUT\"",
                  [](BenchContext& ctx) {
                    Exchange(ctx, kuvane::TabCommaDirection::CommasToTabs);
                  });

KUVANE_BENCH_CASE("lines: delete empty lines", "",
                  [](BenchContext& ctx) { DeleteLines<kuvane::EmptyLineDeletion>(ctx); });

KUVANE_BENCH_CASE("lines: delete blank lines", "grep -v -E '^[[:space:]]*$' \"$IN\" > \"$OUT\"",
                  [](BenchContext& ctx) { DeleteLines<kuvane::BlankLineDeletion>(ctx); });

KUVANE_BENCH_CASE("lines: delete by list", "grep -v '^abc' \"$IN\" > \"$OUT\"",
                  [](BenchContext& ctx) {
                    // A few entries of the kinds users keep: ASCII, a leading space, kanji.
                    const std::vector<std::string> entries{"abc", "~~",       "#",
                                                           "//",  "\x81\x9a", "\x8c\x8e"};
                    DeleteLines<kuvane::ListLineDeletion>(ctx, entries, true);
                  });

// The largest list the profile holds, every entry beginning with the same byte as the many lines
// that open with hiragana: three hiragana each, so a line is searched for several bytes before
// it is kept or deleted. Beside the few-entries case, the same pass should take about as long.
KUVANE_BENCH_CASE("lines: delete by a list of 32767 entries sharing a first byte", "",
                  [](BenchContext& ctx) {
                    static const std::vector<std::string> entries = [] {
                      std::vector<std::string> list;
                      for (unsigned i = 0; i < 32767; ++i) {
                        std::string entry;
                        for (unsigned n = i, k = 0; k < 3; ++k, n /= 0x53) {
                          entry += '\x82';
                          entry += static_cast<char>(0x9F + n % 0x53);
                        }
                        list.push_back(entry);
                      }
                      return list;
                    }();
                    DeleteLines<kuvane::ListLineDeletion>(ctx, entries, true);
                  });
