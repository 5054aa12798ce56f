#pragma once

// The application: the profile, the program's language and fonts, the dialogs' colours, and
// the one main window.

#include <QTranslator>
#include <memory>
#include <optional>
#include <string>

#include "app/settings.h"
#include "platform/profile.h"

namespace kuvane::ui {

class MainFrame;
class ShutDownSignals;

class KuvaneApp {
 public:
  KuvaneApp();
  ~KuvaneApp();

  // Sets up the language, the fonts and the main window, shows it and opens `file` in it, as
  // Open would; from then on SIGTERM and SIGHUP close the window without a question. Call with
  // a QApplication running.
  bool InitInstance(const std::optional<std::string>& file = std::nullopt);

  MainFrame* frame() const { return frame_.get(); }
  PrivateProfile& Profile() { return profile_; }

  // The program's Japanese face names as installed fonts, and Qt's own texts in Japanese.
  // Idempotent; InitInstance calls it, and so may a test or a bench that builds a frame alone.
  static void SetUpLocale(QTranslator* translator);

 private:
  PrivateProfile profile_;
  QTranslator translator_;
  std::unique_ptr<MainFrame> frame_;
  std::unique_ptr<ShutDownSignals> signals_;
};

}  // namespace kuvane::ui
