// The walk the vendor-character conversions share: a character across the chunk limit, output
// independent of where chunks end, the sixteen-byte search, and the whole command path on real
// files.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "commands/file_commands.h"
#include "convert/code_unification.h"
#include "convert/jis_x0208_conversion.h"
#include "cp932_reference.h"
#include "scripted_host.h"
#include "temp_dir.h"
#include "window_pass_runner.h"

namespace kuvane {
namespace {

using testing::ConvertChunked;
using testing::ConvertPieces;
using testing::Hex;
using testing::S;
using testing::Unify;

// A line whose character straddles the 318-byte chunk limit: its lead byte ends the first
// chunk, its trail byte begins the second.
TEST(VendorConversions, CharacterAcrossTheChunkLimit) {
  for (const std::size_t before : {kChunkLimit - 1, kChunkLimit - 2, kChunkLimit}) {
    const std::string prefix(before, 'x');
    const std::string line = prefix + S({0xFA5B, 0x8740, '\n'});
    CodeUnification unify;
    EXPECT_EQ(Hex(ConvertChunked(unify, line)), Hex(prefix + S({0x81E6, 0x8740, '\n'}))) << before;
    JisX0208Conversion jis(AlnumWidth::Half);
    EXPECT_EQ(Hex(ConvertChunked(jis, line)), Hex(prefix + S({0x81E6, '1', '\n'}))) << before;
  }
  // A lone lead byte at the end of the text is written as it stands.
  CodeUnification unify;
  EXPECT_EQ(Hex(ConvertPieces(unify, {S({'a', 0xFA})})), Hex(S({'a', 0xFA})));
  JisX0208Conversion jis(AlnumWidth::Full);
  EXPECT_EQ(Hex(ConvertPieces(jis, {S({0x87}), S({0x40})})), Hex(S({0x8250})));
}

TEST(VendorConversions, OutputDoesNotDependOnWhereChunksEnd) {
  // Vendor characters among kanji whose trail bytes are vendor lead bytes, single bytes that
  // follow a lead byte, and runs of lead-byte values.
  const std::string text = S({0xFA5B, 0x88FA, 0x5B, 0xE0ED, 0x40, 0xED40, 0x8740, 0x9FFA, 0x87,
                              0x9A, 0x878A, 'A', 0xEEF9, '\n', 0xFA5C, 0xFA});
  testing::ExpectSameWhereverCut([] { return std::make_unique<CodeUnification>(); }, text);
  testing::ExpectSameWhereverCut(
      [] { return std::make_unique<JisX0208Conversion>(AlnumWidth::Half); }, text);
  testing::ExpectSameWhereverCut(
      [] { return std::make_unique<JisX0208Conversion>(AlnumWidth::Full); }, text);
}

TEST(VendorConversions, LongLinesAroundTheSixteenBytePieces) {
  // The search looks at sixteen bytes at once: a vendor character at every offset of a long
  // line, with kanji before it that shift the character starts.
  for (std::size_t at = 0; at < 48; ++at) {
    for (const std::string& filler : {std::string("a"), S({0x889F}), S({0x9F40})}) {
      std::string in;
      std::string want;
      while (in.size() < at) {
        in += filler;
        want += filler;
      }
      in += S({0xFA4A, 'b'}) + std::string(40, 'c') + S({0x8790, '\n'});
      want += S({0x8754, 'b'}) + std::string(40, 'c') + S({0x81E0, '\n'});
      EXPECT_EQ(Hex(Unify(in)), Hex(want)) << at;
    }
  }
}

// The whole command path on real files: the line pass writes the work file.
TEST(VendorConversions, RunAsALinePassOnTheWorkFiles) {
  testing::TempDir dir;
  const std::string line =
      std::string(317, 'q') + S({0xFA58, '\r', '\n', 0x8757, 0xFA5C, '\r', '\n'});
  const std::string path = dir.Write("text.txt", line);
  testing::ScriptedHost host;
  host.ChooseFile(FileChoice{path, "text.txt"});
  WorkFileSet files;
  OnFileOpen(host, files);
  ASSERT_TRUE(files.loaded);
  JisX0208Conversion jis(AlnumWidth::Half);
  testing::RunPassOnOneWorker(host, files, jis, Recount::None);
  EXPECT_EQ(
      Hex(testing::ReadFileBytes(files.current_work)),
      Hex(std::string(317, 'q') + S({'(', 0x8A94, ')', '\r', '\n', 'I', 'V', 0xFA5C, '\r', '\n'})));
  EXPECT_EQ(jis.unconverted(), 1);
}

}  // namespace
}  // namespace kuvane
