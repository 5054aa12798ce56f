#include <QApplication>

#include "platform/process_guard.h"
#include "ui/kuvane_app.h"

int main(int argc, char* argv[]) {
  kuvane::PrepareProcess();
  QApplication application(argc, argv);
  // The program takes no arguments: it always starts with no file open.
  kuvane::ui::CKuvaneApp app;
  if (!app.InitInstance()) return 1;
  return QApplication::exec();
}
