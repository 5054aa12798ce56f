#pragma once

#include <functional>

#include "app/host.h"

namespace kuvane {

// Runs one command. Every command passes through here, so a file or memory failure is reported
// in one place: by then the command's files are closed and its wait cursor removed (both are
// released as the failure leaves the command), and the stop-icon box "コマンドは失敗しました。"
// appears under the application title. Returns false when the command failed.
bool RunCommand(Host& host, const std::function<void()>& command);

// Shows the stop-icon failure box with `text` under the application title.
void ReportFailure(Host& host, const char* text);

}  // namespace kuvane
