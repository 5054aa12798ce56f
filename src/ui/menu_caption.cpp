/*
 * Cuts a stored caption at its first tab, then rewrites the marker characters of the part before
 * it into Qt menu text, one character at a time.
 */
#include "ui/menu_caption.h"

namespace kuvane::ui {

MenuCaption ParseMenuCaption(std::string_view stored) {
  MenuCaption caption;
  const std::size_t tab = stored.find('\t');
  if (tab != std::string_view::npos) {
    caption.shortcut = QString::fromUtf8(stored.substr(tab + 1));
    stored = stored.substr(0, tab);
  }
  const QString source = QString::fromUtf8(stored.data(), static_cast<qsizetype>(stored.size()));
  for (qsizetype i = 0; i < source.size(); ++i) {
    const QChar c = source[i];
    if (c == QChar(0x1E)) {
      caption.text += QLatin1Char('&');
    } else if (c == QChar(0x1F)) {
      // The kana is only looked at, so the next round still appends it to the text; a marker at
      // the very end leaves `kana` empty.
      if (i + 1 < source.size()) caption.kana = source[i + 1];
    } else if (c == QLatin1Char('&')) {
      caption.text += QStringLiteral("&&");
    } else {
      caption.text += c;
    }
  }
  return caption;
}

}  // namespace kuvane::ui
