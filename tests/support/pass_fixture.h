#pragma once

// A loaded work-file set in a temporary directory, with a scripted user and the real profile
// file, for running the line commands as the window runs them.

#include <string>
#include <string_view>

#include "app/settings.h"
#include "commands/file_commands.h"
#include "pass/transform.h"
#include "platform/file_io.h"
#include "platform/profile.h"
#include "scripted_host.h"
#include "temp_dir.h"
#include "window_commands.h"
#include "workfiles/byte_stream.h"
#include "workfiles/work_file_claim.h"
#include "workfiles/work_file_set.h"

namespace kuvane::testing {

struct PassFixture {
  TempDir dir;
  WorkFileSet files;
  ScriptedHost host;
  ConversionSettings settings;
  PrivateProfile profile{dir.path() / "KUVANE.INI"};

  // The state right after Open: `bytes` (CR LF line ends, as work files hold them) are the
  // current result in ___WORK1.TMP, a work file of the set's own claim.
  void Load(std::string_view bytes) {
    files.directory = dir.path().string() + "/";
    if (!files.claim) files.claim = ClaimWorkFiles(host, files.directory);
    ASSERT_TRUE(files.claim);
    files.current_work = files.claim->first();
    files.other_work = files.claim->second();
    files.loaded = true;
    const FileDescriptor work = files.claim->Create(files.current_work);
    WriteAll(work.get(), bytes.data(), bytes.size(), files.current_work);
  }
  std::string Result() const { return ReadFileBytes(files.current_work); }
  // Runs command `id` as the window does.
  void Run(int id) { RunWindowCommand(id, host, files, settings, profile); }
};

// Collects a transform's output in memory, to watch when it is written.
class StringSink final : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override { bytes.append(data, size); }
  std::string bytes;
};

}  // namespace kuvane::testing
