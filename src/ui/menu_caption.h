#pragma once

// A stored menu caption in Qt's terms.

#include <QString>
#include <string_view>

namespace kuvane::ui {

struct MenuCaption {
  QString text;      // with '&' before the access letter; the kana stays visible after it
  QString kana;      // the half-width kana access key, empty when there is none
  QString shortcut;  // the text after the tab, empty when there is none
};

// \x1e stands before the access letter, \x1f before the kana access key, \t before the
// shortcut text. A literal '&' is doubled so that Qt shows it.
MenuCaption ParseMenuCaption(std::string_view stored);

}  // namespace kuvane::ui
