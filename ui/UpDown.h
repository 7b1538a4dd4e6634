// Up-down arrows bound to a one-line edit that shows their position. A changing handler runs
// before every change of the position, whatever causes it: an arrow clicked, an arrow key pressed
// in the edit, or a position set by the program (then only when the value differs), and it may
// refuse the change. The parameter dialogs build on exactly this order of events.
#pragma once

#include <functional>

#include <QWidget>

class QLineEdit;
class QToolButton;

enum class TUpDownDirection { updNone, updUp, updDown };

class TUpDownControl : public QWidget {
  Q_OBJECT

public:
  // Receives the proposed position, which may lie outside the range when an arrow is pressed at
  // either end; clearing allowChange keeps the position.
  using TChangingEx =
      std::function<void(TUpDownControl& sender, bool& allowChange, int newValue, TUpDownDirection direction)>;

  // The range the control starts with when nothing else is set.
  static constexpr int DefaultMin = 0;
  static constexpr int DefaultMax = 100;

  explicit TUpDownControl(QWidget* parent = nullptr);

  // The edit that shows the position; its arrow keys step the control. None unbinds.
  void SetAssociate(QLineEdit* edit);
  QLineEdit* Associate() const { return FAssociate; }

  int Min() const { return FMin; }
  int Max() const { return FMax; }
  // Neither moves the position, even when it then lies outside the range.
  void SetMin(int value);
  void SetMax(int value);

  // Reading the position first takes a number typed into the edit, when it lies within the range;
  // any other text leaves the position as it was. Typing runs no handler.
  int Position();
  // Runs the handler when the value differs from the position; the position taken is the value
  // brought into the range.
  void SetPosition(int value);
  // What an arrow does: the handler sees position ± 1, and an allowed change moves the position
  // toward that value, never past either end.
  void Step(TUpDownDirection direction);

  TChangingEx OnChangingEx;

  QToolButton* UpButton() const { return FUp; }
  QToolButton* DownButton() const { return FDown; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void ChangeTo(int value, TUpDownDirection direction);
  void ShowPosition();
  // Puts the position back into the edit when the user leaves it with text that is no position.
  void EditFinished();

  QLineEdit* FAssociate = nullptr;
  QToolButton* FUp;
  QToolButton* FDown;
  int FMin = DefaultMin;
  int FMax = DefaultMax;
  int FPosition = 0;
};
