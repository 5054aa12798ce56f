#pragma once

// The PIN of --encrypt and --restore. It is a secret: it never comes from the argument list
// (every user of the machine can read that), is never echoed, and its bytes are wiped once the
// reader is done with them.

#include <cstddef>
#include <string_view>

namespace kuvane::batch {

// A line of at most kCapacity bytes held in a fixed buffer that is wiped on destruction.
class SecretLine {
 public:
  static constexpr std::size_t kCapacity = 64;
  SecretLine() = default;
  ~SecretLine();
  SecretLine(const SecretLine&) = delete;
  SecretLine& operator=(const SecretLine&) = delete;

  std::string_view view() const { return {bytes_, size_}; }
  // True when the line held more than kCapacity bytes; its start is then kept, the rest dropped.
  bool truncated() const { return truncated_; }

  void Append(char c);
  void DropLast() {
    if (size_ != 0) bytes_[--size_] = '\0';
  }

 private:
  char bytes_[kCapacity] = {};
  std::size_t size_ = 0;
  bool truncated_ = false;
};

// Reads the PIN's line. When `input_fd` is a terminal the PIN is asked on the controlling
// terminal (or on `input_fd` itself when there is none) with `prompt` written to `prompt_fd`
// and echo switched off; otherwise it is the first line of `input_fd`. A line ends at a
// newline (a CR before it is dropped, as a text file's line end) or at the end of input.
// Returns false when reading fails.
bool ReadPinLine(int input_fd, int prompt_fd, std::string_view prompt, SecretLine& line);

}  // namespace kuvane::batch
