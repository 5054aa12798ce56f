#include "ui/kuvane_app.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>

#include "ui/dialog_base.h"
#include "ui/main_frame.h"
#include "ui/shutdown_signals.h"

namespace kuvane::ui {

namespace {
constexpr const char kGothic[] = "IPAGothic";
constexpr const char kMincho[] = "IPAMincho";
}  // namespace

KuvaneApp::KuvaneApp() : profile_(PrivateProfile::DefaultPath()) {}

KuvaneApp::~KuvaneApp() {
  // The signals' handling goes before the window it closes.
  signals_.reset();
}

void KuvaneApp::SetUpLocale(QTranslator* translator) {
  QFont::insertSubstitution(QString::fromUtf8(kFaceMincho), QString::fromLatin1(kMincho));
  QFont::insertSubstitution(QString::fromUtf8(kFaceGothic), QString::fromLatin1(kGothic));
  QFont::insertSubstitution(QString::fromUtf8(kFaceSystem), QString::fromLatin1(kGothic));
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  if (translator != nullptr && translator->isEmpty() &&
      translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  }
}

bool KuvaneApp::InitInstance(const std::optional<std::string>& file) {
  SetUpLocale(&translator_);
  QApplication::setApplicationName(QStringLiteral("kuvane"));
  QApplication::setFont(QFont(QString::fromLatin1(kGothic), 10));
  frame_ = std::make_unique<MainFrame>(profile_, LoadFrameworkSettings(profile_));
  frame_->show();
  signals_ = std::make_unique<ShutDownSignals>([this](int) { frame_->ShutDownQuietly(); });
  if (file) frame_->OpenPath(*file);
  return true;
}

}  // namespace kuvane::ui
