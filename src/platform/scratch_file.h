#pragma once

// Bytes set aside on disk for a while: a file under no name, readable by its owner only, that
// vanishes when it is closed or the process ends in any way, killed included. Written from the
// start, then read back once from the start.

#include <cstddef>
#include <memory>
#include <string>

namespace kuvane {

class ScratchFile {
 public:
  // In $TMPDIR, else /tmp. Throws FileError.
  ScratchFile();
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Appends `size` bytes. Throws FileError (a full disk, a file-size limit).
  void Write(const char* data, std::size_t size);
  // Ends the writing; reading starts at the first byte.
  void Rewind();
  // Reads exactly `size` bytes. Throws FileError, also when fewer bytes remain.
  void Read(char* dst, std::size_t size);
  // The file itself, for a stream of its own over it (after Rewind, it stands at the start).
  int descriptor() const { return fd_; }

 private:
  void Flush();
  void Fill();

  int fd_ = -1;
  std::string path_;  // the directory, for messages
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;   // bytes in the buffer: to write, or read but not yet taken
  std::size_t taken_ = 0;  // of those, the bytes already taken by Read
};

}  // namespace kuvane
