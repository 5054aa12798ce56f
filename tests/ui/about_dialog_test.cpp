// The about box: the version and the free memory and disk in whole kilobytes.

#include <QLabel>
#include <QRegularExpression>

#include "dialog_fixture.h"
#include "kuvane_version.h"
#include "ui/about_dialog.h"

namespace kuvane::testing {
namespace {

using namespace kuvane::ui;

TEST(AboutBox, FormatsMemoryAndDiskInWholeKilobytes) {
  EXPECT_EQ(FormatKilobytes(2047), "1 KB 使用可能");
  EXPECT_EQ(FormatDiskSpace(std::nullopt), "使用可能スペースなし");
  EXPECT_EQ(FormatDiskSpace(10240), "10 KB 使用可能");
  EXPECT_EQ(AvailableDiskBytes("/nonexistent/directory"), std::nullopt);
  EXPECT_TRUE(AvailableMemoryBytes().has_value());
}

TEST_F(DialogTest, AboutBoxShowsTheVersionAndFreeSpace) {
  ModalScript script;
  script.Then([](QDialog& dialog) {
    const QRegularExpression kilobytes(QStringLiteral("^\\d+ KB 使用可能$"));
    EXPECT_TRUE(kilobytes.match(Control<QLabel>(dialog, "126")->text()).hasMatch());
    EXPECT_TRUE(kilobytes.match(Control<QLabel>(dialog, "125")->text()).hasMatch());
    EXPECT_TRUE(
        Control<QLabel>(dialog, "product")
            ->text()
            .contains(
                QStringLiteral("Ver.%1.%2").arg(KUVANE_VERSION_MAJOR).arg(KUVANE_VERSION_MINOR)));
    Click(dialog, "1");
  });
  Trigger(ID_APP_ABOUT);
  EXPECT_EQ(script.shown.size(), 1u);
}

}  // namespace
}  // namespace kuvane::testing
