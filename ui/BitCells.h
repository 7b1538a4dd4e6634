// A word as a row of bit cells, folded into lines: bit 0 first, a click or the space bar flips
// the bit under the cursor, the arrow keys move it. Cells can be marked (an error made, found,
// missed or introduced by decoding) and are coloured by their mark. Only the visible lines are
// painted, so words of millions of bits cost nothing until scrolled to.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QWidget>

class TBitCells : public QWidget {
  Q_OBJECT

public:
  enum TMark : uint8_t { NoMark, ErrorMark, FoundMark, MissedMark, IntroducedMark };

  explicit TBitCells(QWidget* parent = nullptr);

  void SetBits(std::vector<uint8_t> bits);
  const std::vector<uint8_t>& Bits() const { return FBits; }
  // One mark per bit, or empty for none.
  void SetMarks(std::vector<uint8_t> marks);
  const std::vector<uint8_t>& Marks() const { return FMarks; }
  int32_t Cursor() const { return FCursor; }
  void SetCursor(int32_t index);
  // Bits per line: the widest power of two that fits, at most 64.
  int32_t Columns() const;
  // The bit under a point of the widget, or -1.
  int32_t BitAt(const QPoint& point) const;
  QRect CellRect(int32_t index) const;

  static QColor MarkColour(TMark mark);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

  // Called after the user flipped bit `index`.
  std::function<void(int32_t index)> OnToggle;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  int32_t ColumnsFor(int width) const;
  void Toggle(int32_t index);

  std::vector<uint8_t> FBits, FMarks;
  int32_t FCursor = 0;
  int CellWidth = 14, CellHeight = 16, LabelWidth = 44;
};
