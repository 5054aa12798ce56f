#include "app/command.h"

#include <exception>

#include "app/texts.h"

namespace kuvane {

void ReportFailure(Host& host, const char* text) {
  host.ShowMessage(text, texts::kAppTitle, Buttons::Ok, Icon::Stop);
}

bool RunCommand(Host& host, const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (const std::exception&) {
    // A file or memory failure, or anything else escaping a command, is reported the same way
    // rather than ending the program with the user's work.
  }
  ReportFailure(host, texts::kCommandFailed);
  return false;
}

}  // namespace kuvane
