#pragma once

// Running a line transform in memory for the tests of the context and vendor conversions: over
// given pieces, over the chunks ReadChunk makes of a text, and over every way of cutting a text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hex_bytes.h"
#include "memory_source.h"
#include "pass/transform.h"
#include "workfiles/chunk_reader.h"

namespace kuvane::testing {

// Shift-JIS bytes from character codes: below 256 one byte, else lead and trail byte.
inline std::string S(std::initializer_list<unsigned> codes) {
  std::string bytes;
  for (unsigned c : codes) {
    if (c > 0xFF) bytes.push_back(static_cast<char>(c >> 8));
    bytes.push_back(static_cast<char>(c & 0xFF));
  }
  return bytes;
}

class StringSink final : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override { bytes.append(data, size); }
  std::string bytes;
};

inline std::string ConvertPieces(LineTransform& transform,
                                 const std::vector<std::string_view>& pieces) {
  StringSink sink;
  PassOutput out(sink);
  for (std::string_view piece : pieces) transform.Chunk(piece, out);
  transform.Finish(out);
  return sink.bytes;
}

// As a line pass reads `text`: in the chunks of ReadChunk.
inline std::string ConvertChunked(LineTransform& transform, std::string_view text) {
  StringSink sink;
  PassOutput out(sink);
  MemorySource source(text);
  Chunk chunk;
  while (ReadChunk(source, chunk)) transform.Chunk(chunk.view(), out);
  transform.Finish(out);
  return sink.bytes;
}

using MakeTransform = std::function<std::unique_ptr<LineTransform>()>;

// The text cut into two and into three pieces at every position gives what it gives whole.
inline void ExpectSameWhereverCut(const MakeTransform& make, std::string_view text) {
  const std::string whole = ConvertPieces(*make(), {text});
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    for (std::size_t cut2 = cut; cut2 <= text.size(); ++cut2) {
      ASSERT_EQ(Hex(ConvertPieces(*make(), {text.substr(0, cut), text.substr(cut, cut2 - cut),
                                            text.substr(cut2)})),
                Hex(whole))
          << "input " << Hex(text) << " cut at " << cut << " and " << cut2;
    }
  }
}

}  // namespace kuvane::testing
