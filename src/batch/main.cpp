// kuvane-batch: the conversions of the KUVANE window from the command line.

#include <clocale>
#include <string_view>
#include <vector>

#include "batch/batch_main.h"
#include "batch/locale_text.h"
#include "platform/profile.h"

int main(int argc, char** argv) {
  // Texts on the command line are in the user's locale encoding.
  std::setlocale(LC_ALL, "");
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const kuvane::PrivateProfile profile(kuvane::PrivateProfile::DefaultPath());
  return kuvane::batch::BatchMain(args, kuvane::batch::LocaleToShiftJis, profile, {});
}
