#include "ui/CodeWordFrm.h"

#include <algorithm>
#include <string>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

#include "ui/Forms.h"
#include "ui/HelpFrm.h"

TCodeWordWnd::TCodeWordWnd(QWidget* owner) : QWidget(owner) {
  ui.setupUi(this);
  SetHelpPage(*this, QStringLiteral("codeword.html"));
  // A tool window of its owner with no caption and no buttons: it is moved by dragging its body
  // (or as the window manager offers), and closed from the menu or with Escape.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &QWidget::hide);
  setFont(FormFont());
  for (QLabel* label : {ui.Label1, ui.Label2}) label->adjustSize();
  setFixedSize(size());
  for (QLineEdit* edit : {ui.WordEdit, ui.CodeWordEdit}) edit->installEventFilter(this);
  connect(ui.WordEdit, &QLineEdit::textChanged, this, &TCodeWordWnd::WordEditChange);

  CodeWordView = new QPlainTextEdit(this);
  CodeWordView->setObjectName(QStringLiteral("CodeWordView"));
  CodeWordView->setReadOnly(true);
  CodeWordView->setFrameShape(QFrame::NoFrame);
  CodeWordView->setWordWrapMode(QTextOption::WrapAnywhere);
  CodeWordView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  CodeWordView->document()->setDocumentMargin(1);
  CodeWordView->move(ui.CodeWordEdit->pos());
  CodeWordView->hide();
  connect(ui.CodeWordEdit, &QLineEdit::textChanged, this,
          [this] { CodeWordView->setPlainText(ui.CodeWordEdit->displayText()); });
}

TCodeWordWnd::~TCodeWordWnd() = default;

QString TCodeWordWnd::DigitMask(int digits) {
  return QString(digits, QLatin1Char('9')) + QStringLiteral(";0");
}

void TCodeWordWnd::FitEdit(QLineEdit* edit, int digits) {
  edit->clear();
  const bool shown = digits <= CodeWordMaxDigits;
  edit->setEnabled(shown);
  edit->setInputMask(shown ? DigitMask(digits) : QString());
  edit->setPlaceholderText(shown ? QString() : QString::fromStdString(Format(tr(SCodeWordTooLong).toUtf8().constData(), CodeWordMaxDigits)));
  // The digits in the form's font plus one pixel, as the text area of the edit; a frameless edit
  // keeps a margin of 2 pixels on each side of that area. A field wider than half the screen
  // scrolls its digits instead, so that the window, placed below the main window, stays on the
  // screen.
  const QString text = shown ? QString(digits, QLatin1Char('0')) : edit->placeholderText();
  const int textWidth = fontMetrics().horizontalAdvance(text) + 1;
  const QMargins margins = edit->textMargins();
  const int widest = screen()->availableGeometry().width() / 2;
  edit->setFixedWidth(std::min(textWidth + 4 + margins.left() + margins.right(), widest));
}

void TCodeWordWnd::SetCode(TCode* code) {
  CurrentCode = code;
  InfoWord.reset();
  CodeWord.reset();
  const int k = code != nullptr ? code->GetInfoLength() : 0;
  const int n = code != nullptr ? code->GetCodeLength() : 0;
  if (code != nullptr && std::max(k, n) <= CodeWordMaxDigits) {
    InfoWord = std::make_unique<TWord>(k);
    CodeWord = std::make_unique<TWord>(n);
  }
  FitEdit(ui.WordEdit, k);
  FitEdit(ui.CodeWordEdit, n);
  // A word too long for one field is shown in neither.
  if (std::max(k, n) > CodeWordMaxDigits) {
    FitEdit(ui.WordEdit, n);
    FitEdit(ui.CodeWordEdit, n);
  }
  const bool rows = std::max(k, n) <= CodeWordMaxDigits && FitCodeWordView(n);
  ui.CodeWordEdit->setVisible(!rows);
  CodeWordView->setVisible(rows);
  const QWidget* field = rows ? static_cast<QWidget*>(CodeWordView) : ui.CodeWordEdit;
  const int width = std::max({field->x() + field->width() + 6, ui.WordEdit->x() + ui.WordEdit->width() + 6,
                              ui.Label1->x() + ui.Label1->width() + 6});
  // The form's own height, or as much as the rows need.
  setFixedSize(width, std::max(87, field->y() + field->height() + 6));
}

bool TCodeWordWnd::FitCodeWordView(int digits) {
  const QFontMetrics metrics = fontMetrics();
  const int widest = screen()->availableGeometry().width() / 2;
  if (metrics.horizontalAdvance(QString(digits, QLatin1Char('0'))) + 1 + 4 <= widest) return false;
  // Rows of a multiple of eight digits, so that the bytes of the word line up.
  const int scrollBar = CodeWordView->verticalScrollBar()->sizeHint().width();
  int perRow = 8;
  while (metrics.horizontalAdvance(QString(perRow + 8, QLatin1Char('0'))) + 3 + scrollBar <= widest) perRow += 8;
  const int rowCount = (digits + perRow - 1) / perRow;
  const int shownRows = std::min(rowCount, CodeWordViewRows);
  CodeWordView->setVerticalScrollBarPolicy(rowCount > shownRows ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  CodeWordView->setFixedSize(metrics.horizontalAdvance(QString(perRow, QLatin1Char('0'))) + 3 +
                                 (rowCount > shownRows ? scrollBar : 0),
                             shownRows * metrics.lineSpacing() + 2);
  return true;
}

void TCodeWordWnd::WordEditChange() {
  // An encoding error shows as the word "0", the mask filling the other positions with zeros.
  const QString failed = QStringLiteral("0");
  if (CurrentCode != nullptr && InfoWord == nullptr) return;  // too long to show
  const std::string text = ui.WordEdit->displayText().toStdString();
  // Words of other lengths than the code's would be coded past their ends; a text of another length
  // (while the mask is being replaced) would resize the information word.
  if (CurrentCode == nullptr || InfoWord == nullptr || InfoWord->BitCount() != CurrentCode->GetInfoLength() ||
      CodeWord->BitCount() != CurrentCode->GetCodeLength() || std::ssize(text) != InfoWord->BitCount()) {
    ui.CodeWordEdit->setText(failed);
    return;
  }
  try {
    InfoWord->FromString(text);
    CurrentCode->Encode(*InfoWord, *CodeWord);
    ui.CodeWordEdit->setText(QString::fromStdString(CodeWord->ToString()));
  } catch (...) {
    ui.CodeWordEdit->setText(failed);
  }
}

bool TCodeWordWnd::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == ui.WordEdit || watched == ui.CodeWordEdit)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.size() == 1 && text[0] >= QLatin1Char('2') && text[0] <= QLatin1Char('9')) {
      QKeyEvent one(QEvent::KeyPress, Qt::Key_1, key->modifiers(), QStringLiteral("1"), key->isAutoRepeat());
      QCoreApplication::sendEvent(watched, &one);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TCodeWordWnd::mousePressEvent(QMouseEvent* event) {
  // Without a title bar the window is dragged by its body: by the window manager where it offers
  // that, else by following the mouse.
  if (event->button() == Qt::LeftButton) {
    if (windowHandle() == nullptr || !windowHandle()->startSystemMove())
      DragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void TCodeWordWnd::mouseMoveEvent(QMouseEvent* event) {
  if (DragOffset && (event->buttons() & Qt::LeftButton)) {
    move(event->globalPosition().toPoint() - *DragOffset);
    event->accept();
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void TCodeWordWnd::mouseReleaseEvent(QMouseEvent* event) {
  DragOffset.reset();
  QWidget::mouseReleaseEvent(event);
}
