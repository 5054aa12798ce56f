#pragma once

// One call of kuvane-batch, from its arguments to its exit status.

#include <string_view>
#include <vector>

#include "batch/exit_status.h"
#include "batch/locale_text.h"
#include "batch/options.h"
#include "platform/profile.h"

namespace kuvane::batch {

// The descriptors the call reads and writes: its input, its output and its error lines.
struct StandardStreams {
  int in = 0;
  int out = 1;
  int err = 2;
  // The call is the whole process: after a failed write it ends the process at once, without
  // waiting for a thread that reads an input which may not end (a pipe fed by a slow writer).
  bool end_at_failure = false;
};

// Parses `args` (without the program name), runs the call and returns the exit status. Every
// error is one line on `streams.err`. KUVANE.INI (`profile`) is only read. `from_sjis` shows
// the lines of --diff in the locale's encoding.
int BatchMain(const std::vector<std::string_view>& args, TextConverter to_sjis,
              const PrivateProfile& profile, const StandardStreams& streams,
              TextConverter from_sjis = LocaleFromShiftJis);

}  // namespace kuvane::batch
