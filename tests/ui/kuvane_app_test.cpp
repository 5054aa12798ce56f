// The application's locale: the message boxes speak Japanese.

#include <QMessageBox>
#include <QPushButton>

#include "dialog_fixture.h"

namespace kuvane::testing {
namespace {

using namespace kuvane::ui;

TEST_F(DialogTest, MessageBoxesSpeakJapanese) {
  ModalScript script;
  script.Then([](QDialog& dialog) {
    auto& box = static_cast<QMessageBox&>(dialog);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("はい")))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("いいえ")));
    box.button(QMessageBox::No)->click();
  });
  Trigger(ID_FILE_CIPHER);
}

}  // namespace
}  // namespace kuvane::testing
