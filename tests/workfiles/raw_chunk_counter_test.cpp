// The counter must find the chunks a text-mode reader cuts, and where each starts in the file,
// however the bytes are handed to it.

#include "workfiles/raw_chunk_counter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "simd/line_scan.h"
#include "workfiles/chunk_reader.h"

namespace kuvane {
namespace {

// The file offset of every chunk start, found the slow way: the text as text mode reads it (the
// CR of a CR LF pair dropped), each byte with its offset in the file, cut as ReadChunk cuts it.
std::vector<std::uint64_t> ChunkStarts(const std::string& file) {
  std::string text;
  std::vector<std::uint64_t> at;
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n') {
      text += '\n';
      at.push_back(i);
      ++i;
      continue;
    }
    text += file[i];
    at.push_back(i);
  }
  std::vector<std::uint64_t> starts;
  for (std::size_t i = 0; i < text.size();) {
    starts.push_back(at[i]);
    const std::size_t nl = text.find('\n', i);
    const std::size_t line_end = nl == std::string::npos ? text.size() : nl + 1;
    i = std::min(line_end, i + kChunkLimit);
  }
  return starts;
}

std::string RandomFile(std::uint32_t seed, std::size_t size) {
  static const char* const kBits[] = {"a", "\r\n", "\n", "\r", "xy", "\t", "\r\r\n", "\x82\xa0"};
  std::uint32_t state = seed * 2654435761u + 7;
  std::string file;
  while (file.size() < size) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    if (state % 41 == 0) {
      file.append(300 + state % 700, 'L');  // around and beyond a chunk
    } else {
      file += kBits[state % std::size(kBits)];
    }
  }
  return file;
}

class RawChunkCounterKernels : public ::testing::TestWithParam<const LineScanKernel*> {};

INSTANTIATE_TEST_SUITE_P(Kernels, RawChunkCounterKernels,
                         ::testing::ValuesIn(AvailableLineScanKernels().begin(),
                                             AvailableLineScanKernels().end()),
                         [](const ::testing::TestParamInfo<const LineScanKernel*>& info) {
                           return std::string(info.param->name);
                         });

// With every kernel that finds the newlines.
TEST_P(RawChunkCounterKernels, FindsTheChunksOfATextModeReader) {
  std::vector<std::string> files = {
      "",
      "\r",
      "\n",
      "\r\n",
      "a\r",
      "\r\r\n\r",
      std::string(317, 'a') + "\r\n" + std::string(318, 'b') + "\r\n" + std::string(319, 'c') +
          "\r\n" + std::string(636, 'd') + "\r\n" + std::string(954, 'e'),
      std::string(317, 'a') + "\r" + "\n" + std::string(318, 'b'),
      std::string(318, 'a') + "\r" + std::string(635, 'b') + "\r",
  };
  for (std::uint32_t seed = 1; seed <= 6; ++seed) files.push_back(RandomFile(seed, 9000));
  files.push_back(RandomFile(7, 150000));  // marks beyond the first
  for (const std::string& file : files) {
    const std::vector<std::uint64_t> starts = ChunkStarts(file);
    // Handed over whole, and in calls of a few bytes that part CR LF pairs.
    for (const std::size_t step :
         {file.size() + 1, std::size_t{1}, std::size_t{2}, std::size_t{63}, std::size_t{64},
          std::size_t{65}, std::size_t{319}, std::size_t{4095}, std::size_t{4097}}) {
      SCOPED_TRACE(std::to_string(file.size()) + " bytes in calls of " + std::to_string(step));
      RawChunkCounter counter(true, true, *GetParam());
      for (std::size_t at = 0; at < file.size(); at += step)
        counter.Count(file.data() + at, std::min(step, file.size() - at), at);
      counter.End(file.size());
      ASSERT_EQ(counter.starts(), static_cast<std::int64_t>(starts.size()));
      std::size_t marked = 0;
      for (const ChunkMark& mark : counter.marks()) {
        ASSERT_EQ(mark.chunk, static_cast<std::int64_t>(marked * kIndexEvery));
        EXPECT_EQ(mark.offset, starts[mark.chunk]);
        ++marked;
      }
      EXPECT_EQ(marked, (starts.size() + kIndexEvery - 1) / kIndexEvery);
    }
  }
}

}  // namespace
}  // namespace kuvane
