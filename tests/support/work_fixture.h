#pragma once

// A source file opened into its work files in a temporary directory, with a scripted user.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <string>

#include "commands/file_commands.h"
#include "scripted_host.h"
#include "temp_dir.h"
#include "window_pass_runner.h"
#include "workfiles/work_file_set.h"

namespace kuvane::testing {

// Writes every chunk as it came: the work file gets the same text again.
class IdentityLines final : public LineTransform {
 public:
  void Chunk(std::string_view chunk, PassOutput& out) override { out.Write(chunk); }
};

class IdentityBlocks final : public BlockTransform {
 public:
  void Block(char*, std::size_t) override {}
};

// Limits the size of files this process may write, so that a real write fails as on a full
// disk. Root is bound by the limit too.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

class WorkFixture : public ::testing::Test {
 protected:
  // Opens `name` holding `bytes`; the open must succeed.
  void Open(const std::string& name, const std::string& bytes) {
    const std::string path = dir.Write(name, bytes);
    host.ChooseFile(FileChoice{path, name});
    OnFileOpen(host, files);
    ASSERT_TRUE(files.loaded);
  }
  void IdentityPass() {
    IdentityLines identity;
    testing::RunPassOnOneWorker(host, files, identity, Recount::None);
  }
  std::string Current() const { return ReadFileBytes(files.current_work); }

  TempDir dir;
  ScriptedHost host;
  WorkFileSet files;
};

}  // namespace kuvane::testing
