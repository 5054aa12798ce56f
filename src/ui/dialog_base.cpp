#include "ui/dialog_base.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionGroupBox>
#include <QWidget>

#include "ui/modal.h"

namespace kuvane::ui {

DialogUnits DialogUnits::ForFont(const QFont& font) {
  QFontMetrics metrics(font);
  // The average width over the Latin letters, as the dialog manager measured it.
  static const QString kLetters =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const int width = (metrics.horizontalAdvance(kLetters) / 26 + 1) / 2;
  return DialogUnits(width > 0 ? width : 1, metrics.height() > 0 ? metrics.height() : 1);
}

QString ControlName(int id) { return QString::number(id); }

namespace {
// The style measures a group's caption by the ink of its glyphs, which is narrower than the
// room they take: a caption of full-width punctuation ("：；・") lost its last character.
class WholeCaptionStyle : public QProxyStyle {
 public:
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                       const QWidget* widget) const override {
    QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
    if (control != CC_GroupBox || part != SC_GroupBoxLabel) return rect;
    if (const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
      const int advance = option->fontMetrics.horizontalAdvance(box->text) + 2;
      if (rect.width() < advance) rect.setWidth(advance);
    }
    return rect;
  }
};

QStyle* GroupBoxStyle() {
  static QPointer<QStyle> style;
  if (style.isNull()) {
    style = new WholeCaptionStyle;
    style->setParent(qApp);
  }
  return style;
}
}  // namespace

namespace {
QFont DialogFont(const DialogTemplate& t) {
  QFont font(QString::fromUtf8(t.face));
  font.setPointSize(t.point_size);
  return font;
}
}  // namespace

DialogBase::DialogBase(QWidget* parent, const DialogTemplate& t)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      units_(DialogUnits::ForFont(DialogFont(t))) {
  setFont(DialogFont(t));
  setWindowTitle(QString::fromUtf8(t.caption));
  ApplyDialogColours(*this);
  setFixedSize(units_.X(t.width), units_.Y(t.height));
  // The template's position counts from the owner's client area.
  if (parent != nullptr) {
    QWidget* owner = parent->window();
    move(owner->mapToGlobal(QPoint(0, 0)) + QPoint(units_.X(t.x), units_.Y(t.y)));
  } else {
    move(units_.X(t.x), units_.Y(t.y));
  }
}

int DialogBase::DoModal() {
  LoadValues();
  OnInitDialog();
  // A dialog that opens on a radio group gives the focus to the group's checked button.
  if (focusWidget() == nullptr) {
    for (QWidget* w = nextInFocusChain(); w != nullptr && w != this; w = w->nextInFocusChain()) {
      if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabledTo(this)) continue;
      auto* radio = qobject_cast<QRadioButton*>(w);
      if (radio != nullptr && radio->group() != nullptr &&
          radio->group()->checkedButton() != nullptr)
        radio->group()->checkedButton()->setFocus(Qt::TabFocusReason);
      break;
    }
  }
  const int result = RunModal(*this);
  return result == kOk ? kOk : kCancel;
}

void DialogBase::accept() {
  if (StoreValues()) done(kOk);
}

void DialogBase::reject() { done(kCancel); }

void DialogBase::Place(QWidget* control, int x, int y, int width, int height) {
  control->setGeometry(units_.ToPixels(x, y, width, height));
}

QPushButton* DialogBase::AddButton(int id, const char* text, int x, int y, int width, int height,
                                   bool is_default) {
  auto* button = new QPushButton(QString::fromUtf8(text), this);
  button->setObjectName(ControlName(id));
  Place(button, x, y, width, height);
  button->setDefault(is_default);
  // Enter presses the button that has the focus; the default button answers it only while the
  // focus is on no button.
  button->setAutoDefault(true);
  if (id == kOk) connect(button, &QPushButton::clicked, this, &DialogBase::accept);
  if (id == kCancel) connect(button, &QPushButton::clicked, this, &DialogBase::reject);
  return button;
}

QRadioButton* DialogBase::AddRadio(QButtonGroup* group, int id, const char* text, int x, int y,
                                   int width, int height) {
  auto* radio = new QRadioButton(QString::fromUtf8(text), this);
  radio->setObjectName(ControlName(id));
  Place(radio, x, y, width, height);
  // The buttons of a dialog are siblings, so exclusivity is the group's, not the parent's.
  radio->setAutoExclusive(false);
  group->addButton(radio, static_cast<int>(group->buttons().size()));
  return radio;
}

QGroupBox* DialogBase::AddGroupBox(const char* name, const char* text, int x, int y, int width,
                                   int height) {
  auto* box = new QGroupBox(QString::fromUtf8(text), this);
  box->setObjectName(QString::fromUtf8(name));
  Place(box, x, y, width, height);
  box->setFocusPolicy(Qt::NoFocus);
  box->setStyle(GroupBoxStyle());
  box->lower();  // behind the buttons it frames, which are its siblings
  return box;
}

QLabel* DialogBase::AddLabel(const char* name, const char* text, int x, int y, int width,
                             int height) {
  auto* label = new QLabel(QString::fromUtf8(text), this);
  label->setObjectName(QString::fromUtf8(name));
  Place(label, x, y, width, height);
  return label;
}

QLabel* DialogBase::AddText(const char* name, const char* text, int x, int y, int width,
                            int height) {
  QLabel* label = AddLabel(name, text, x, y, width, height);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QLineEdit* DialogBase::AddEdit(int id, int x, int y, int width, int height) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(ControlName(id));
  Place(edit, x, y, width, height);
  return edit;
}

QCheckBox* DialogBase::AddCheckBox(int id, const char* text, int x, int y, int width, int height) {
  auto* box = new QCheckBox(QString::fromUtf8(text), this);
  box->setObjectName(ControlName(id));
  Place(box, x, y, width, height);
  return box;
}

QButtonGroup* DialogBase::NewRadioGroup() {
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  return group;
}

void DialogBase::FailField(QLineEdit* edit) {
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
}

std::int16_t RadioIndex(const QButtonGroup* group) {
  return static_cast<std::int16_t>(group->checkedId());
}

void SetRadioIndex(QButtonGroup* group, std::int16_t index) {
  QAbstractButton* target = group->button(index);
  if (target != nullptr) {
    target->setChecked(true);
    return;
  }
  // An index outside the group checks nothing.
  group->setExclusive(false);
  for (QAbstractButton* button : group->buttons()) button->setChecked(false);
  group->setExclusive(true);
}

}  // namespace kuvane::ui
