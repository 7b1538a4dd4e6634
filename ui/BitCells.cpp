/*
 * Shows a vector of bits as a grid of cells: each line is labelled with the index of its first
 * bit, each cell can be coloured by a mark, and a framed cursor follows the keyboard. The number
 * of columns is halved from 64 down to 8 to fit the width, and the height needed for all lines
 * follows from it through heightForWidth and the minimum height set on resize. A click or Space
 * toggles a bit and reports it through OnToggle. SetBits must come before SetMarks, because marks
 * are kept only when their count equals the bit count.
 */
#include "ui/BitCells.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

TBitCells::TBitCells(QWidget* parent) : QWidget(parent) {
  // StrongFocus lets the arrow keys and Space reach keyPressEvent.
  setFocusPolicy(Qt::StrongFocus);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void TBitCells::SetBits(std::vector<uint8_t> bits) {
  FBits = std::move(bits);
  // When the length changes, the old marks are dropped, so painting never reads past their end.
  if (FMarks.size() != FBits.size()) FMarks.clear();
  // On an empty vector the upper bound is max(0, -1) = 0, so the cursor rests at 0.
  FCursor = std::clamp<int32_t>(FCursor, 0, std::max<int32_t>(0, static_cast<int32_t>(FBits.size()) - 1));
  updateGeometry();
  update();
}

void TBitCells::SetMarks(std::vector<uint8_t> marks) {
  // Marks of another length are discarded, and every cell is then painted white.
  FMarks = marks.size() == FBits.size() ? std::move(marks) : std::vector<uint8_t>{};
  update();
}

void TBitCells::SetCursor(int32_t index) {
  // With no bits the clamp would get an upper bound of -1, below its lower bound, so nothing is
  // done.
  if (FBits.empty()) return;
  FCursor = std::clamp<int32_t>(index, 0, static_cast<int32_t>(FBits.size()) - 1);
  update();
}

int32_t TBitCells::ColumnsFor(int width) const {
  int32_t columns = 64;
  while (columns > 8 && LabelWidth + columns * CellWidth > width) columns /= 2;
  return columns;
}

int32_t TBitCells::Columns() const { return ColumnsFor(width()); }

int TBitCells::heightForWidth(int width) const {
  const auto n = static_cast<int64_t>(FBits.size());
  const int64_t columns = ColumnsFor(width);
  // Ceiling division gives at least one line: 70 bits in 32 columns take 3 lines. The 64-bit
  // arithmetic and the cap keep a huge vector from overflowing int.
  const int64_t lines = std::max<int64_t>(1, (n + columns - 1) / columns);
  return static_cast<int>(std::min<int64_t>(lines * CellHeight + 2, QWIDGETSIZE_MAX));
}

QSize TBitCells::sizeHint() const {
  const int w = LabelWidth + 32 * CellWidth + 2;
  return {w, heightForWidth(w)};
}

QSize TBitCells::minimumSizeHint() const { return {LabelWidth + 8 * CellWidth + 2, CellHeight + 2}; }

void TBitCells::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int wanted = heightForWidth(width());
  // Keeps room for every line at the current width; the comparison avoids setting an unchanged
  // minimum again.
  if (minimumHeight() != wanted) setMinimumHeight(wanted);
}

QRect TBitCells::CellRect(int32_t index) const {
  const int32_t columns = Columns();
  return {LabelWidth + (index % columns) * CellWidth, 1 + (index / columns) * CellHeight, CellWidth, CellHeight};
}

int32_t TBitCells::BitAt(const QPoint& point) const {
  // -1 is returned for points on the label strip, right of the last column, or past the last bit.
  if (point.x() < LabelWidth || point.y() < 1) return -1;
  const int32_t columns = Columns();
  const int32_t column = (point.x() - LabelWidth) / CellWidth, line = (point.y() - 1) / CellHeight;
  if (column >= columns) return -1;
  const int64_t index = int64_t{line} * columns + column;
  return index < static_cast<int64_t>(FBits.size()) ? static_cast<int32_t>(index) : -1;
}

QColor TBitCells::MarkColour(TMark mark) {
  switch (mark) {
    case ErrorMark:
      return {255, 200, 120};  // an error made, not yet decoded
    case FoundMark:
      return {150, 220, 150};  // an error the decoder corrected
    case MissedMark:
      return {240, 110, 110};  // an error the decoder left
    case IntroducedMark:
      return {200, 150, 240};  // a bit the decoder spoiled
    default:
      return {255, 255, 255};
  }
}

void TBitCells::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), palette().window());
  const int32_t columns = Columns();
  const auto n = static_cast<int32_t>(FBits.size());
  // Only the lines that meet the dirty rectangle are drawn; the -1 accounts for the top margin.
  const int firstLine = std::max(0, (event->rect().top() - 1) / CellHeight);
  const int lastLine = (event->rect().bottom() - 1) / CellHeight;
  for (int line = firstLine; line <= lastLine; ++line) {
    const int64_t first = int64_t{line} * columns;
    if (first >= n) break;
    const int y = 1 + line * CellHeight;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(0, y, LabelWidth - 4, CellHeight), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(first));
    for (int32_t c = 0; c < columns && first + c < n; ++c) {
      const auto i = static_cast<int32_t>(first + c);
      // Shrinking by one pixel keeps the border inside the cell, so neighbouring cells share no
      // edge.
      const QRect cell = CellRect(i).adjusted(0, 0, -1, -1);
      const auto mark = FMarks.empty() ? NoMark : static_cast<TMark>(FMarks[static_cast<size_t>(i)]);
      painter.fillRect(cell, MarkColour(mark));
      painter.setPen(QColor(160, 160, 160));
      painter.drawRect(cell);
      painter.setPen(Qt::black);
      painter.drawText(cell, Qt::AlignCenter,
                       FBits[static_cast<size_t>(i)] ? QStringLiteral("1") : QStringLiteral("0"));
    }
  }
  // The cursor frame is drawn only while the widget has focus and holds bits.
  if (hasFocus() && n > 0) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRect(CellRect(FCursor).adjusted(1, 1, -2, -2));
  }
}

void TBitCells::Toggle(int32_t index) {
  // Indexes outside the vector are ignored; OnToggle runs after the repaint is requested.
  if (index < 0 || index >= static_cast<int32_t>(FBits.size())) return;
  FBits[static_cast<size_t>(index)] ^= 1;
  update(CellRect(index));
  if (OnToggle) OnToggle(index);
}

void TBitCells::mousePressEvent(QMouseEvent* event) {
  const int32_t index = BitAt(event->position().toPoint());
  // Other buttons, and clicks outside every cell, go to the base class.
  if (event->button() != Qt::LeftButton || index < 0) return QWidget::mousePressEvent(event);
  FCursor = index;
  Toggle(index);
  // The whole widget is repainted because the cursor frame moved away from its old cell.
  update();
}

void TBitCells::keyPressEvent(QKeyEvent* event) {
  const int32_t columns = Columns();
  switch (event->key()) {
    case Qt::Key_Left:
      SetCursor(FCursor - 1);
      break;
    case Qt::Key_Right:
      SetCursor(FCursor + 1);
      break;
    case Qt::Key_Up:
      // Up and Down step by one line; SetCursor clamps, so Up on the first line goes to bit 0.
      SetCursor(FCursor - columns);
      break;
    case Qt::Key_Down:
      SetCursor(FCursor + columns);
      break;
    case Qt::Key_Home:
      SetCursor(0);
      break;
    case Qt::Key_End:
      SetCursor(static_cast<int32_t>(FBits.size()) - 1);
      break;
    case Qt::Key_Space:
      Toggle(FCursor);
      break;
    default:
      // Other keys are passed on and left unaccepted.
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}
