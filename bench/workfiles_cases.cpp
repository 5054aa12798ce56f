// Open, the two pass variants with identity transforms, Save As and the viewer's skip to the
// last page: the cost of the work-file engine itself, which every conversion pays.

#include <filesystem>

#include "harness.h"
#include "workfiles/chunk.h"
#include "workfiles/conversion_pass.h"
#include "workfiles/file_commands.h"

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

// Open writes ___WORK1.TMP anew, as on a first Open in a directory.
KUVANE_BENCH_CASE_WITH_SETUP(
    "workfiles: open", "",
    [](BenchContext& ctx) { std::filesystem::remove(ctx.files.m_strCurrentWork); },
    [](BenchContext& ctx) {
      kuvane::bench::NullHost host;
      host.file_choice = kuvane::FileChoice{ctx.input, ctx.input.substr(ctx.input.rfind('/') + 1)};
      ctx.files = {};
      kuvane::OnFileOpen(host, ctx.files);
    });

KUVANE_BENCH_CASE("workfiles: identity line pass", "", [](BenchContext& ctx) {
  kuvane::RunLinePass(ctx.host, ctx.files, kuvane::MakerOf<IdentityLines>(),
                      kuvane::Recount::ChunksRead);
});

KUVANE_BENCH_CASE("workfiles: identity block pass", "", [](BenchContext& ctx) {
  kuvane::RunBlockPass(ctx.host, ctx.files, kuvane::MakerOf<IdentityBlocks>());
});

KUVANE_BENCH_CASE("workfiles: save as", "", [](BenchContext& ctx) {
  kuvane::bench::NullHost host;
  host.file_choice = kuvane::FileChoice{ctx.output, "bench-output.txt"};
  kuvane::OnFileSaveAs(host, ctx.files);
});

// A repaint of the last page reads the file from its start to the top line.
KUVANE_BENCH_CASE("workfiles: viewer skip to last page", "", [](BenchContext& ctx) {
  kuvane::FileReader reader(ctx.files.m_strCurrentWork, kuvane::Mode::Text);
  kuvane::SkipChunks(reader, ctx.files.m_nConvertedLines - 40);
  kuvane::Chunk chunk;
  for (int row = 0; row <= 40 && kuvane::ReadChunk(reader, chunk); ++row) {
  }
});
