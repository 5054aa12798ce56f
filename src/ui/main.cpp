#include <QApplication>
#include <optional>
#include <string>

#include "platform/process_guard.h"
#include "ui/kuvane_app.h"

int main(int argc, char* argv[]) {
  kuvane::PrepareProcess();
  QApplication application(argc, argv);
  // Qt has taken its own options out of argv; what is left is the file to open, if any, as the
  // desktop entry passes it. Its bytes are used as they are, whatever the locale.
  std::optional<std::string> file;
  if (argc >= 2) file = argv[1];
  kuvane::ui::KuvaneApp app;
  if (!app.InitInstance(file)) return 1;
  return QApplication::exec();
}
