// A small window that shows, for the current code, a typed information word and the code word that
// the code's Encode makes of it, recomputed at every keystroke. Both fields are masked to exactly k
// and n binary digits.
#pragma once

#include <memory>
#include <optional>

#include <QPoint>
#include <QString>
#include <QPlainTextEdit>
#include <QWidget>

#include "coding/Code.h"
#include "ui_CodeWordFrm.h"

// The longest word the fields show: those of the longest other codes (RM(7, 15), BCH(15, 3)). An
// input mask of millions of digits would freeze the window for seconds and take gigabytes.
inline constexpr int CodeWordMaxDigits = 32768;
inline constexpr const char* SCodeWordTooLong = QT_TRANSLATE_NOOP("TCodeWordWnd", "Слово длиннее %d бит не показывается");
// Rows of a long code word shown at once; more scroll.
inline constexpr int CodeWordViewRows = 8;

class TCodeWordWnd : public QWidget {
  Q_OBJECT

public:
  // A window of its own, even with an owner, which frees it.
  explicit TCodeWordWnd(QWidget* owner = nullptr);
  ~TCodeWordWnd() override;

  void SetCode(TCode* code);
  void WordEditChange();

  // The mask of a field of the given number of digits: each position one required digit, an empty
  // position shown as 0.
  static QString DigitMask(int digits);

  Ui::CodeWordWnd ui;
  // A code word too long for one line of the window is shown here instead of in CodeWordEdit,
  // which still holds it: in rows of whole digits, scrolling down when there are many rows.
  QPlainTextEdit* CodeWordView = nullptr;
  TCode* CurrentCode = nullptr;
  std::unique_ptr<TWord> InfoWord;
  std::unique_ptr<TWord> CodeWord;

protected:
  // WordEditKeyPress of both edits: a typed 2 … 9 enters as 1.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  // Masks the field to the digits and makes it as wide as they are, within the screen; a field too
  // long to show is emptied and disabled with a note instead.
  void FitEdit(QLineEdit* edit, int digits);
  // Shows a code word wider than its capped field in rows instead; false when it fits on a line.
  bool FitCodeWordView(int digits);

  // Where the mouse holds the window while it is dragged by hand.
  std::optional<QPoint> DragOffset;
};
