// The file reader in text and binary mode, and the chunks ReadChunk makes of what it reads, over
// arbitrary bytes. The file arrives through a packet pipe in pieces the input chooses, so the
// reader's buffer ends fall anywhere (a CR at the end of one read, its LF in the next),
// and once more from a regular file.

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "workfiles/byte_stream.h"
#include "workfiles/chunk_reader.h"

using namespace kuvane;
using namespace kuvane::fuzz;

namespace {

// What text mode makes of raw bytes: nothing from the first Ctrl-Z on, CR LF as one newline.
std::string TextOf(std::string_view raw) {
  raw = raw.substr(0, raw.find('\x1A'));
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text.push_back(raw[i]);
  }
  return text;
}

// Reads of the descriptor give `raw` in the given pieces, one piece per read: a pipe in packet
// mode, large enough to hold every piece at once.
class PiecewiseDescriptor {
 public:
  PiecewiseDescriptor(std::string_view raw, const std::vector<std::size_t>& pieces) {
    int fds[2];
    FUZZ_CHECK(::pipe2(fds, O_DIRECT | O_CLOEXEC) == 0);
    ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    fd_ = fds[0];
    std::size_t at = 0;
    for (std::size_t i = 0; at < raw.size(); ++i) {
      const std::size_t piece = i < pieces.size() ? pieces[i] : PIPE_BUF;
      const std::size_t n = std::min(piece, raw.size() - at);
      FUZZ_CHECK(::write(fds[1], raw.data() + at, n) == static_cast<ssize_t>(n));
      at += n;
    }
    ::close(fds[1]);
  }
  ~PiecewiseDescriptor() { ::close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

void CheckChunks(const std::vector<std::string>& chunks, std::string_view text) {
  std::string joined;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const std::string& c = chunks[i];
    FUZZ_CHECK(!c.empty() && c.size() <= kChunkLimit);
    const bool last = i + 1 == chunks.size();
    // A newline ends every chunk but a 318-byte part of a longer line and the last one...
    FUZZ_CHECK(c.back() == '\n' || c.size() == kChunkLimit || last);
    // ...and only at its end: a chunk stops after the first newline.
    FUZZ_CHECK(c.find('\n') == c.size() - 1 || c.find('\n') == std::string::npos);
    joined += c;
  }
  FUZZ_CHECK(joined == text);
}

std::vector<std::string> ReadAllChunks(ByteSource& source) {
  std::vector<std::string> chunks;
  Chunk chunk;
  while (ReadChunk(source, chunk)) {
    FUZZ_CHECK(chunk.bytes[chunk.size] == '\0');
    chunks.emplace_back(chunk.view());
  }
  FUZZ_CHECK(!ReadChunk(source, chunk) && chunk.size == 0);
  return chunks;
}

std::string ReadAllInSteps(ByteSource& source, const std::vector<std::size_t>& steps) {
  std::string all;
  static std::vector<char> buffer(70 * 1024);
  FUZZ_CHECK(source.Read(buffer.data(), 0) == 0);
  for (std::size_t i = 0;; ++i) {
    const std::size_t max = steps.empty() ? buffer.size() : steps[i % steps.size()];
    const std::size_t n = source.Read(buffer.data(), max);
    FUZZ_CHECK(n <= max);
    if (n == 0) break;
    all.append(buffer.data(), n);
  }
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::uint8_t shape = in.Byte();
  std::vector<std::size_t> pieces(shape & 7);
  for (std::size_t& p : pieces) p = 1 + in.Byte() * 3;  // 1 .. 766 bytes per read
  std::vector<std::size_t> steps((shape >> 3) & 1 ? 1 + in.Byte() % 4 : 0);
  for (std::size_t& s : steps) s = 1 + in.Byte();  // 1 .. 256 bytes per call
  const std::int64_t skip = in.Byte() % 8;
  const std::string raw(in.Rest());
  const std::string text = TextOf(raw);

  {  // Text mode, chunk by chunk.
    PiecewiseDescriptor pipe(raw, pieces);
    FileReader reader(pipe.fd(), "piecewise", Mode::Text);
    CheckChunks(ReadAllChunks(reader), text);
  }
  {  // Text mode through Read with odd sizes gives the same text.
    PiecewiseDescriptor pipe(raw, pieces);
    FileReader reader(pipe.fd(), "piecewise", Mode::Text);
    FUZZ_CHECK(ReadAllInSteps(reader, steps) == text);
  }
  const std::vector<std::string> chunks = ChunksOf(text);
  {  // Skipping chunks lands where reading them would.
    PiecewiseDescriptor pipe(raw, pieces);
    FileReader reader(pipe.fd(), "piecewise", Mode::Text);
    const std::int64_t skipped = SkipChunks(reader, skip);
    FUZZ_CHECK(skipped == std::min<std::int64_t>(skip, static_cast<std::int64_t>(chunks.size())));
    Chunk chunk;
    const bool more = ReadChunk(reader, chunk);
    FUZZ_CHECK(more == (skipped < static_cast<std::int64_t>(chunks.size())));
    if (more) FUZZ_CHECK(chunk.view() == chunks[static_cast<std::size_t>(skipped)]);
  }
  {  // Binary mode copies every byte, Ctrl-Z and CR included.
    PiecewiseDescriptor pipe(raw, pieces);
    FileReader reader(pipe.fd(), "piecewise", Mode::Binary);
    FUZZ_CHECK(ReadAllInSteps(reader, steps) == raw);
  }
  {  // A regular file reads as the pieces did.
    static const std::string path = "/dev/shm/kuvane-fuzz-reader-" + std::to_string(::getpid());
    {
      FileWriter writer(path, Mode::Binary, Create::TruncateNoFollow);
      writer.Write(raw.data(), raw.size());
      writer.Commit();
    }
    FileReader reader(path, Mode::Text);
    FUZZ_CHECK(ReadAllChunks(reader) == chunks);
    FileReader binary(path, Mode::Binary);
    FUZZ_CHECK(ReadAllChunks(binary) == ChunksOf(raw));
  }
  return 0;
}
