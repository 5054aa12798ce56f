// kuvane-batch: the conversions of the KUVANE window from the command line.

#include <clocale>
#include <string_view>
#include <vector>

#include "batch/batch_main.h"
#include "batch/locale_text.h"
#include "platform/process_guard.h"
#include "platform/profile.h"

int main(int argc, char** argv) {
  kuvane::PrepareProcess();
  // Texts on the command line are in the user's locale encoding.
  std::setlocale(LC_ALL, "");
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  // A profile that is there but cannot be read fails the call that needs it, rather than giving
  // a key or a list other than the stored one.
  const kuvane::PrivateProfile profile(kuvane::PrivateProfile::DefaultPath(),
                                       kuvane::PrivateProfile::Unreadable::kFails);
  kuvane::batch::StandardStreams streams;
  streams.end_at_failure = true;
  return kuvane::batch::BatchMain(args, kuvane::batch::LocaleToShiftJis, profile, streams);
}
