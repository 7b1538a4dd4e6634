/*
 * Keeps an integer position in FPosition and shows it in the bound edit. The arrow buttons, the
 * edit's Up and Down keys and SetPosition all reach ChangeTo, which runs OnChangingEx before
 * clamping and storing. Position() takes in a typed number lying in range only when it is read.
 * EditFinished reads the position and then rewrites the edit, so invalid text is dropped.
 */
#include "ui/UpDown.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

TUpDownControl::TUpDownControl(QWidget* parent) : QWidget(parent), FUp(new QToolButton(this)), FDown(new QToolButton(this)) {
  // The edit keeps the focus; the arrows are worked with the mouse or with the edit's arrow keys.
  setFocusPolicy(Qt::NoFocus);
  FUp->setArrowType(Qt::UpArrow);
  FDown->setArrowType(Qt::DownArrow);
  for (QToolButton* button : {FUp, FDown}) {
    button->setFocusPolicy(Qt::NoFocus);
    // Holding an arrow down repeats clicked, and each repeat is a separate Step through the
    // handler.
    button->setAutoRepeat(true);
    button->setAutoRaise(false);
  }
  connect(FUp, &QToolButton::clicked, this, [this] { Step(TUpDownDirection::updUp); });
  connect(FDown, &QToolButton::clicked, this, [this] { Step(TUpDownDirection::updDown); });
}

void TUpDownControl::SetAssociate(QLineEdit* edit) {
  if (FAssociate != nullptr) {
    FAssociate->removeEventFilter(this);
    disconnect(FAssociate, nullptr, this, nullptr);
  }
  FAssociate = edit;
  if (FAssociate == nullptr) return;
  FAssociate->installEventFilter(this);
  connect(FAssociate, &QLineEdit::editingFinished, this, &TUpDownControl::EditFinished);
  // Clearing the pointer on destruction stops Position and ShowPosition from touching a deleted
  // edit.
  connect(FAssociate, &QObject::destroyed, this, [this] { FAssociate = nullptr; });
  ShowPosition();
}

void TUpDownControl::SetMin(int value) { FMin = value; }

void TUpDownControl::SetMax(int value) { FMax = value; }

int TUpDownControl::Position() {
  if (FAssociate != nullptr) {
    bool isNumber = false;
    const int typed = FAssociate->text().trimmed().toInt(&isNumber);
    if (isNumber && typed >= FMin && typed <= FMax) FPosition = typed;
  }
  return FPosition;
}

void TUpDownControl::SetPosition(int value) {
  // Position() is read first, so typed text counts: with 5 typed over a stored 3, SetPosition(5)
  // runs no handler.
  if (value != Position()) ChangeTo(value, TUpDownDirection::updNone);
}

void TUpDownControl::Step(TUpDownDirection direction) {
  const int current = Position();
  // At FMax 10 with position 10, up proposes 11; the handler sees 11, the clamp yields 10 and
  // nothing visibly changes.
  ChangeTo(direction == TUpDownDirection::updUp ? current + 1 : current - 1, direction);
}

void TUpDownControl::ChangeTo(int value, TUpDownDirection direction) {
  bool allowChange = true;
  if (OnChangingEx) OnChangingEx(*this, allowChange, value, direction);
  if (!allowChange) return;
  // FMin and FMax are read after the handler, so a handler that changes this control's range
  // affects the clamp; std::max keeps clamp valid when FMax is below FMin, giving FMin.
  const int target = std::clamp(value, FMin, std::max(FMin, FMax));
  // An arrow never moves the position against its own direction: a position left above the
  // maximum (the range shrank under it) comes down only with the down arrow, and below the
  // minimum goes up only with the up arrow.
  if ((direction == TUpDownDirection::updUp && target < FPosition) ||
      (direction == TUpDownDirection::updDown && target > FPosition))
    return;
  FPosition = target;
  ShowPosition();
}

void TUpDownControl::ShowPosition() {
  if (FAssociate != nullptr) FAssociate->setText(QString::number(FPosition));
}

void TUpDownControl::EditFinished() {
  Position();
  ShowPosition();
}

bool TUpDownControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FAssociate && event->type() == QEvent::KeyPress && isEnabled()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
      Step(key->key() == Qt::Key_Up ? TUpDownDirection::updUp : TUpDownDirection::updDown);
      // Returning true consumes the key so the edit does not also act on it.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TUpDownControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // An odd height gives the extra pixel to the down arrow: height 21 makes the up arrow 10 and the
  // down arrow 11.
  const int upHeight = height() / 2;
  FUp->setGeometry(0, 0, width(), upHeight);
  FDown->setGeometry(0, upHeight, width(), height() - upHeight);
}
