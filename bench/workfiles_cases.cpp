// Open, the two pass variants with identity transforms, Save As and the viewer's skip to the
// last page: the cost of the work-file engine itself, which every conversion pays.

#include <filesystem>

#include "commands/file_commands.h"
#include "harness.h"
#include "pass/transform.h"
#include "window_pass_of.h"
#include "workfiles/chunk_reader.h"
#include "workfiles/source_encoding.h"

namespace {

using kuvane::bench::BenchContext;

class IdentityLines final : public kuvane::LineTransform {
 public:
  void Chunk(std::string_view chunk, kuvane::PassOutput& out) override { out.Write(chunk); }
};

class IdentityBlocks final : public kuvane::BlockTransform {
 public:
  void Block(char*, std::size_t) override {}
};

}  // namespace

// Open into a set of its own: it claims a pair of work files that the prepared set does not
// hold and writes them anew, as on a first Open in a directory; the pair goes with the set once
// the run is timed.
KUVANE_BENCH_CASE("workfiles: open", "", [](BenchContext& ctx) {
  kuvane::bench::NullHost host;
  host.file_choice = kuvane::FileChoice{ctx.input, ctx.input.substr(ctx.input.rfind('/') + 1)};
  ctx.files = {};
  kuvane::OnFileOpen(host, ctx.files);
});

KUVANE_BENCH_CASE("workfiles: identity line pass", "", [](BenchContext& ctx) {
  kuvane::bench::RunWindowPassOf<IdentityLines>(ctx, kuvane::Recount::ChunksRead);
});

KUVANE_BENCH_CASE("workfiles: identity block pass", "", [](BenchContext& ctx) {
  kuvane::bench::RunWindowPassOf<IdentityBlocks>(ctx, kuvane::Recount::None);
});

KUVANE_BENCH_CASE("workfiles: save as", "", [](BenchContext& ctx) {
  kuvane::bench::NullHost host;
  host.file_choice = kuvane::FileChoice{ctx.output, "bench-output.txt"};
  kuvane::OnFileSaveAs(host, ctx.files);
});

// A repaint of the last page reads the file from its start to the top line.
KUVANE_BENCH_CASE("workfiles: viewer skip to last page", "", [](BenchContext& ctx) {
  kuvane::FileReader reader(ctx.files.current_work, kuvane::Mode::Text);
  kuvane::SkipChunks(reader, ctx.files.converted_lines - 40);
  kuvane::Chunk chunk;
  for (int row = 0; row <= 40 && kuvane::ReadChunk(reader, chunk); ++row) {
  }
});

namespace {

// Opens `path` (every question answered Yes: a file in another encoding is converted).
void OpenFile(const std::string& path) {
  kuvane::bench::NullHost host;
  host.file_choice = kuvane::FileChoice{path, path.substr(path.rfind('/') + 1)};
  kuvane::WorkFileSet files;
  kuvane::OnFileOpen(host, files);
}

// The input as another file: with line feeds alone, or in UTF-8.
std::string Variant(BenchContext& ctx, const char* suffix) {
  const std::string path = ctx.input + suffix;
  if (std::filesystem::exists(path)) return path;
  kuvane::FileReader text(ctx.input, kuvane::Mode::Text);
  kuvane::FileWriter lf(path + ".lf", kuvane::Mode::Text, kuvane::Create::TruncateNoFollow,
                        kuvane::LineEndStyle::Lf);
  kuvane::Pump(text, lf);
  lf.Commit();
  if (std::string_view(suffix) == ".lf") {
    std::filesystem::rename(path + ".lf", path);
    return path;
  }
  kuvane::FileReader sjis(path + ".lf", kuvane::Mode::Binary);
  kuvane::FileWriter utf8(path, kuvane::Mode::Binary, kuvane::Create::TruncateNoFollow);
  kuvane::WriteInEncoding(sjis, {kuvane::encoding::Encoding::Utf8, false},
                          {kuvane::encoding::Unmappable::Geta, {}}, utf8, path);
  utf8.Commit();
  std::filesystem::remove(path + ".lf");
  return path;
}

}  // namespace

// A Shift-JIS file with line feeds: Open looks at its first bytes and copies it as any other.
KUVANE_BENCH_CASE("workfiles: open, line feeds", "",
                  [](BenchContext& ctx) { OpenFile(Variant(ctx, ".lf")); });

// A UTF-8 file: Open converts it to Shift-JIS through a scratch file, then copies that.
KUVANE_BENCH_CASE("workfiles: open, utf-8 converted",
                  "iconv -f UTF-8 -t CP932 \"$IN.utf8\" > \"$OUT\"",
                  [](BenchContext& ctx) { OpenFile(Variant(ctx, ".utf8")); });

// Save As back to a file's own encoding: the result read in text mode and converted.
KUVANE_BENCH_CASE("workfiles: save as utf-8", "", [](BenchContext& ctx) {
  kuvane::bench::NullHost host;
  host.file_choice = kuvane::FileChoice{ctx.output, "bench-output.txt"};
  const kuvane::encoding::TextEncoding before = ctx.files.source_encoding;
  const kuvane::LineEndStyle ends = ctx.files.line_ends;
  ctx.files.source_encoding = {kuvane::encoding::Encoding::Utf8, false};
  ctx.files.line_ends = kuvane::LineEndStyle::Lf;
  kuvane::OnFileSaveAs(host, ctx.files);
  ctx.files.source_encoding = before;
  ctx.files.line_ends = ends;
});
