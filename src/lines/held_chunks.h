#pragma once

// The chunks of a line whose fate is not known yet, held back until it is: then written exactly
// as read, each counted, or dropped. However long the line, they take little memory: a chunk
// equal to the one before it (a long run of the same blanks) is only counted, and what does not
// fit a small budget is set aside in a scratch file.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pass/transform.h"
#include "platform/scratch_file.h"

namespace kuvane {

class HeldChunks {
 public:
  HeldChunks();
  ~HeldChunks();

  void Add(std::string_view chunk);
  // Writes every held chunk, in order, as read, and forgets them. Throws FileError.
  void Release(PassOutput& out);
  // Forgets them unwritten.
  void Drop();

 private:
  // `count` copies of one chunk of `size` bytes; stored as it is in the scratch file.
  struct Run {
    std::uint64_t size;
    std::uint64_t count;
  };
  void Commit();  // the run being counted, to memory or the scratch file

  std::string last_;  // the run being counted: its chunk and how many
  std::uint64_t last_count_ = 0;
  std::vector<Run> runs_;  // committed runs in memory, their chunks one after another in bytes_
  std::string bytes_;
  std::unique_ptr<ScratchFile> spill_;  // committed runs beyond the budget, after those in memory
};

}  // namespace kuvane
