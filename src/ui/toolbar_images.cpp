/*
 * Builds icons from resource paths: id 120 gives ":/toolbar/120.png".
 */
#include "ui/toolbar_images.h"

#include <QFile>

namespace kuvane::ui {

QIcon ToolbarIcon(int id) {
  const QString path = QStringLiteral(":/toolbar/%1.png").arg(id);
  // A QIcon made from a missing file's path would still not be null.
  return QFile::exists(path) ? QIcon(path) : QIcon();
}

QIcon ProgramIcon() { return QIcon(QStringLiteral(":/kuvane.png")); }

}  // namespace kuvane::ui
