#pragma once

// A loaded work-file set in a temporary directory, with a scripted user and the real profile
// file, for running the line commands as the window runs them.

#include <string>
#include <string_view>

#include "app/settings.h"
#include "platform/profile.h"
#include "scripted_host.h"
#include "temp_dir.h"
#include "window_commands.h"
#include "workfiles/byte_stream.h"
#include "workfiles/conversion_pass.h"
#include "workfiles/work_file_set.h"

namespace kuvane::testing {

struct PassFixture {
  TempDir dir;
  WorkFileSet files;
  ScriptedHost host;
  ConversionSettings settings;
  PrivateProfile profile{dir.path() / "KUVANE.INI"};

  // The state right after Open: `bytes` (CR LF line ends, as work files hold them) are the
  // current result in ___WORK1.TMP.
  void Load(std::string_view bytes) {
    files.m_strDirectory = dir.path().string() + "/";
    files.m_strCurrentWork = dir.File(kWorkFile1);
    files.m_strOtherWork = dir.File(kWorkFile2);
    files.m_bLoaded = true;
    WriteFileBytes(files.m_strCurrentWork, bytes);
  }
  std::string Result() const { return ReadFileBytes(files.m_strCurrentWork); }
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
