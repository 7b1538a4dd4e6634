/*
 * Implements the step-by-step decoding window, which works on its own copy of a code and has two
 * tabs. The first tab encodes an information word into `Sent`. The user flips bits or adds random
 * errors in the received cells, then decodes through `TraceDecode`. The resulting `TDecodeTrace`
 * is turned into HTML, and each bit is coloured by comparing `Sent`, the received bits and the
 * corrected word. Any change to the sent or received word drops `Trace` and clears the steps, so
 * colours and text never describe a word other than the one shown. The second tab rebuilds the
 * code's structure as HTML from the code's own type.
 */
#include "ui/DecodeStepsFrm.h"

#include <algorithm>
#include <random>
#include <string>

#include <bit>
#include <sstream>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextCursor>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QShortcut>
#include <QUrl>

#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/CodeStructure.h"
#include "codes/Interleaved.h"
#include "codes/RM.h"
#include "ui/Forms.h"
#include "ui/HelpFrm.h"
#include "ui/MessageBoxes.h"

namespace {
// QSettings group holding the error count, the open tab, the window size and one saved information
// word per code class under "Info/<class name>".
const QString SettingsGroup = QStringLiteral("DecodeSteps");
// Longest information word typed into the edit; longer ones are made at random.
constexpr int32_t EditableBits = 65536;
// Rows of a table listed before the rest is only counted.
constexpr size_t ListedRows = 200;
// Terms of a polynomial written out before the rest is only counted.
constexpr int ListedTerms = 24;

// One engine, seeded once from `std::random_device`, shared by the random information words and
// the random errors.
std::mt19937_64& Random() {
  static std::mt19937_64 random{std::random_device{}()};
  return random;
}

// Highest bit first, as the program writes words.
QString WordText(const std::vector<uint8_t>& bits) {
  // Bit i goes to character size − 1 − i, so bits {1, 0, 0} give "001".
  QString text(static_cast<qsizetype>(bits.size()), QLatin1Char('0'));
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i]) text[static_cast<qsizetype>(bits.size() - 1 - i)] = QLatin1Char('1');
  return text;
}

// Pads with leading zeros to m digits without truncating: value 5 with m = 4 gives "0101", and a
// value needing more than m digits keeps all of them.
QString ValueBits(uint32_t value, int32_t m) { return QString::number(value, 2).rightJustified(m, QLatin1Char('0')); }

// Lists at most `ListedRows` positions and ends with an ellipsis when more exist.
QString PositionsText(const std::vector<int32_t>& positions) {
  QStringList items;
  for (size_t i = 0; i < positions.size() && i < ListedRows; ++i) items << QString::number(positions[i]);
  if (positions.size() > ListedRows) items << QStringLiteral("…");
  return items.join(QStringLiteral(", "));
}

// Compares only up to the shorter vector and returns positions in ascending order, so `front()` is
// the lowest differing position.
std::vector<int32_t> Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  std::vector<int32_t> positions;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) positions.push_back(static_cast<int32_t>(i));
  return positions;
}

// Inverse of `WordText`: the last character becomes bit 0, and any character other than '1' gives
// 0.
std::vector<uint8_t> BitsOfText(const QString& text) {
  std::vector<uint8_t> bits(static_cast<size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i)
    bits[static_cast<size_t>(text.size() - 1 - i)] = text[i] == QLatin1Char('1');
  return bits;
}

// Clears the word first, then sets only the 1-bits that fit in `word.BitCount()`; extra bits are
// ignored and a short vector leaves the high bits zero.
void ToWord(const std::vector<uint8_t>& bits, TWord& word) {
  word.Clear();
  for (size_t i = 0; i < bits.size() && static_cast<int32_t>(i) < word.BitCount(); ++i)
    if (bits[i]) word.SetBit(static_cast<int32_t>(i), true);
}
}  // namespace

// The validator lets the information edit hold only 0s and 1s, including the empty text. Saved
// settings are restored before the window is centred.
TDecodeStepsWnd::TDecodeStepsWnd(QWidget* owner) : QWidget(owner, Qt::Window) {
  ui.setupUi(this);
  setFont(FormFont());
  setStyleSheet(FormStyleSheet());
  ui.InfoEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[01]*")), this));
  ui.LegendLabel->setText(tr("Цвета: <span style='background:%1'>&nbsp;ошибка&nbsp;</span> "
                             "<span style='background:%2'>&nbsp;исправлена&nbsp;</span> "
                             "<span style='background:%3'>&nbsp;пропущена&nbsp;</span> "
                             "<span style='background:%4'>&nbsp;внесена декодером&nbsp;</span>")
                              .arg(TBitCells::MarkColour(TBitCells::ErrorMark).name(),
                                   TBitCells::MarkColour(TBitCells::FoundMark).name(),
                                   TBitCells::MarkColour(TBitCells::MissedMark).name(),
                                   TBitCells::MarkColour(TBitCells::IntroducedMark).name()));
  // Flipping a cell makes any earlier decoding stale, so the toggle goes through
  // `ReceivedCellsToggle`.
  ui.ReceivedCells->OnToggle = [this](int32_t) { ReceivedCellsToggle(); };
  // The steps take the room; the word's cells only what they need, up to a few lines.
  ui.DecodeLayout->setStretchFactor(ui.StepsBrowser, 1);
  ui.DecodeLayout->setStretchFactor(ui.ReceivedScroll, 0);
  ui.StructureLayout->setStretchFactor(ui.StructureBrowser, 1);

  connect(ui.InfoEdit, &QLineEdit::textChanged, this, &TDecodeStepsWnd::InfoEditChange);
  connect(ui.RandomInfoButton, &QPushButton::clicked, this, &TDecodeStepsWnd::RandomInfoButtonClick);
  connect(ui.RandomErrorsButton, &QPushButton::clicked, this, &TDecodeStepsWnd::RandomErrorsButtonClick);
  connect(ui.ClearErrorsButton, &QPushButton::clicked, this, &TDecodeStepsWnd::ClearErrorsButtonClick);
  connect(ui.DecodeButton, &QPushButton::clicked, this, &TDecodeStepsWnd::DecodeButtonClick);
  connect(ui.FindEdit, &QLineEdit::textChanged, this, &TDecodeStepsWnd::FindEditChange);
  connect(ui.SaveTextButton, &QPushButton::clicked, this, &TDecodeStepsWnd::SaveTextButtonClick);
  connect(ui.SaveCsvButton, &QPushButton::clicked, this, &TDecodeStepsWnd::SaveCsvButtonClick);
  connect(ui.HelpButton, &QPushButton::clicked, this, &TDecodeStepsWnd::HelpButtonClick);
  connect(ui.CloseButton, &QPushButton::clicked, this, &QWidget::close);
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help->setContext(Qt::WindowShortcut);
  connect(help, &QShortcut::activated, this, &TDecodeStepsWnd::HelpButtonClick);

  // Missing settings fall back to 2 errors, the first tab and 820 × 700.
  QSettings settings;
  settings.beginGroup(SettingsGroup);
  ui.ErrorsSpin->setValue(settings.value(QStringLiteral("Errors"), 2).toInt());
  ui.PagesTabs->setCurrentIndex(settings.value(QStringLiteral("Page"), 0).toInt());
  const QSize size = settings.value(QStringLiteral("Size"), QSize(820, 700)).toSize();
  // Expanding to `minimumSizeHint` keeps a small saved size from squeezing the layout.
  resize(size.expandedTo(minimumSizeHint()));
  CentreOnDesktop(*this);
}

TDecodeStepsWnd::~TDecodeStepsWnd() = default;

void TDecodeStepsWnd::SaveSettings() const {
  QSettings settings;
  settings.beginGroup(SettingsGroup);
  settings.setValue(QStringLiteral("Errors"), ui.ErrorsSpin->value());
  settings.setValue(QStringLiteral("Page"), ui.PagesTabs->currentIndex());
  settings.setValue(QStringLiteral("Size"), size());
  // The information word is saved only while it is typed, not when it is too long and was made at
  // random, so a later `SetCode` restores it only for the same code class.
  if (FCode && ui.InfoEdit->isEnabled())
    settings.setValue(QStringLiteral("Info/") + QString::fromStdString(FCode->ClassType().Name), ui.InfoEdit->text());
}

void TDecodeStepsWnd::closeEvent(QCloseEvent* event) {
  SaveSettings();
  QWidget::closeEvent(event);
}

void TDecodeStepsWnd::SetCode(TCode* code) {
  // Saves the previous code's word under its own class name before `FCode` is replaced.
  if (FCode) SaveSettings();
  FCode = code != nullptr ? CopyCode(*code) : nullptr;
  // The old trace and steps belong to the previous code and are dropped before anything else is
  // shown.
  Trace.reset();
  ui.StepsBrowser->clear();
  if (!FCode) return;
  const int32_t n = FCode->GetCodeLength(), k = FCode->GetInfoLength();
  ui.CodeNameLabel->setText(tr("%1: n = %2, k = %3").arg(QString::fromStdString(FCode->GetFullName())).arg(n).arg(k));
  // At most n errors can be asked for, one per bit of the code word.
  ui.ErrorsSpin->setMaximum(n);
  // Codes with k above `EditableBits` get a disabled edit and a random word, because the edit
  // could not hold the text.
  const bool editable = k <= EditableBits;
  ui.InfoEdit->setEnabled(editable);
  ui.InfoEdit->setMaxLength(std::max(k, 1));
  QSettings settings;
  settings.beginGroup(SettingsGroup);
  const QString saved =
      settings.value(QStringLiteral("Info/") + QString::fromStdString(FCode->ClassType().Name)).toString();
  // A saved word is reused only when its length equals k; any other length, or a code too long to
  // edit, gets a fresh random word.
  if (editable && saved.size() == k) {
    ui.InfoEdit->setText(saved);
    InfoEditChange();
  } else {
    RandomInfoButtonClick();
  }
  // The structure tab is rebuilt once per code, after the code word is shown.
  ShowStructure();
}

void TDecodeStepsWnd::RandomInfoButtonClick() {
  if (!FCode) return;
  const int32_t k = FCode->GetInfoLength();
  std::vector<uint8_t> bits(static_cast<size_t>(k));
  for (auto& b : bits) b = static_cast<uint8_t>(Random()() & 1);
  if (k <= EditableBits) {
    // QLineEdit emits `textChanged` only when the text changes, so the explicit `InfoEditChange`
    // call still encodes when the random text equals the current one.
    ui.InfoEdit->setText(WordText(bits));  // encodes through InfoEditChange
    InfoEditChange();
    return;
  }
  // The disabled edit shows only the length, while the bits go straight to the encoder.
  ui.InfoEdit->setPlaceholderText(tr("%1 бит, выбраны случайно").arg(k));
  TWord info(k), codeWord(FCode->GetCodeLength());
  ToWord(bits, info);
  FCode->Encode(info, codeWord);
  Sent = BitsOf(codeWord);
  ShowCodeWord();
}

void TDecodeStepsWnd::InfoEditChange() {
  if (!FCode || !ui.InfoEdit->isEnabled()) return;
  const int32_t k = FCode->GetInfoLength();
  // Pads on the right with '0' and cuts to k characters. Because the text is highest bit first,
  // typing "101" for k = 5 gives "10100", and the typed digits become the high bits.
  const QString text = ui.InfoEdit->text().leftJustified(k, QLatin1Char('0'), true);
  TWord info(k), codeWord(FCode->GetCodeLength());
  ToWord(BitsOfText(text), info);
  FCode->Encode(info, codeWord);
  // Encoding a new information word replaces `Sent`. `ShowCodeWord` then resets the received cells
  // to it.
  Sent = BitsOf(codeWord);
  ShowCodeWord();
}

void TDecodeStepsWnd::ShowCodeWord() {
  // Words up to `EditableBits` are written out in the edit; longer ones only as a bit count.
  const bool listed = static_cast<int32_t>(Sent.size()) <= EditableBits;
  ui.CodeWordEdit->setText(listed ? WordText(Sent) : tr("%1 бит").arg(Sent.size()));
  // The received word starts as an exact copy of `Sent`, with no errors.
  ui.ReceivedCells->SetBits(Sent);
  FitCells();
  // A new sent word makes any trace stale, so the marks fall back to plain errors (none yet).
  Trace.reset();
  ui.StepsBrowser->clear();
  MarkErrors();
}

// The cells' box as high as their lines, at most eight; longer words scroll.
void TDecodeStepsWnd::FitCells() {
  // Takes the larger of the scroll box's width and the window's width less 60, minus both frame
  // edges, and asks the cells how tall that width makes them.
  const int width = std::max(ui.ReceivedScroll->width(), this->width() - 60) - 2 * ui.ReceivedScroll->frameWidth();
  const int height = ui.ReceivedCells->heightForWidth(width);
  ui.ReceivedScroll->setFixedHeight(std::min(height, 8 * 16 + 2) + 2 * ui.ReceivedScroll->frameWidth());
}

void TDecodeStepsWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The cells' line count depends on the width, so the box height is refitted after every resize.
  FitCells();
}

void TDecodeStepsWnd::ReceivedCellsToggle() {
  // Clearing the trace turns the colours back into plain error marks for the edited word; the
  // steps text stays until the next decode or reset.
  Trace.reset();
  MarkErrors();
}

void TDecodeStepsWnd::RandomErrorsButtonClick() {
  // Errors are always made on a fresh copy of `Sent`, so earlier flips are discarded rather than
  // added to.
  std::vector<uint8_t> received = Sent;
  std::vector<int32_t> positions(received.size());
  for (size_t i = 0; i < positions.size(); ++i) positions[i] = static_cast<int32_t>(i);
  // The count is clamped to n. For n = 7 and 2 errors, two distinct positions are swapped to the
  // front and flipped, so exactly two bits differ.
  const auto w = std::min<size_t>(static_cast<size_t>(ui.ErrorsSpin->value()), positions.size());
  // A partial shuffle: the first w positions are a uniform choice.
  for (size_t i = 0; i < w; ++i) {
    std::uniform_int_distribution<size_t> pick(i, positions.size() - 1);
    std::swap(positions[i], positions[pick(Random())]);
    received[static_cast<size_t>(positions[i])] ^= 1;
  }
  ui.ReceivedCells->SetBits(std::move(received));
  Trace.reset();
  ui.StepsBrowser->clear();
  MarkErrors();
}

void TDecodeStepsWnd::ClearErrorsButtonClick() {
  // Puts the received word back to `Sent` and drops the trace, leaving no marks.
  ui.ReceivedCells->SetBits(Sent);
  Trace.reset();
  ui.StepsBrowser->clear();
  MarkErrors();
}

// Before decoding the errors made; after it, which of them were corrected or missed and which
// bits the decoder spoiled.
void TDecodeStepsWnd::MarkErrors() {
  const std::vector<uint8_t>& received = ui.ReceivedCells->Bits();
  // One mark per received bit, starting with `NoMark`. `corrected` stays empty until a trace
  // exists, and that emptiness selects the pre-decoding colouring below.
  std::vector<uint8_t> marks(received.size(), TBitCells::NoMark);
  std::vector<uint8_t> corrected;
  if (Trace && FCode) {
    corrected = Trace->Corrected;
    // A trace without a corrected word is completed by re-encoding its information word, so every
    // decoder's result can be compared bit by bit with `Sent`.
    if (corrected.empty()) {
      TWord info(FCode->GetInfoLength()), codeWord(FCode->GetCodeLength());
      ToWord(Trace->Information, info);
      FCode->Encode(info, codeWord);
      corrected = BitsOf(codeWord);
    }
  }
  for (size_t i = 0; i < received.size() && i < Sent.size(); ++i) {
    const bool error = received[i] != Sent[i];
    if (corrected.empty()) {
      if (error) marks[i] = TBitCells::ErrorMark;
    } else if (error) {
      // An error bit is "found" if the decoder restored the sent value and "missed" if not. A bit
      // that was right but differs after decoding was introduced by the decoder.
      marks[i] = corrected[i] == Sent[i] ? TBitCells::FoundMark : TBitCells::MissedMark;
    } else if (corrected[i] != Sent[i]) {
      marks[i] = TBitCells::IntroducedMark;
    }
  }
  ui.ReceivedCells->SetMarks(std::move(marks));
}

void TDecodeStepsWnd::DecodeButtonClick() {
  if (!FCode) return;
  const std::vector<uint8_t>& received = ui.ReceivedCells->Bits();
  TWord word(FCode->GetCodeLength());
  // The cells' bits are copied into a `TWord` of length n; bits beyond n are ignored by `ToWord`.
  ToWord(received, word);
  // An interleaved code shows the steps of its first inner word with errors.
  int32_t inner = 0;
  const std::vector<int32_t> errors = Differences(Sent, received);
  // For an interleaved code, the inner word traced is the lowest error position modulo the depth:
  // depth 4 and first error at 10 give inner word 2. With no errors it stays 0.
  if (const auto* interleaved = dynamic_cast<const TInterleavedCode*>(FCode.get()); interleaved && !errors.empty())
    inner = errors.front() % interleaved->GetDepth();
  Trace = std::make_unique<TDecodeTrace>(inner);
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    TraceDecode(*FCode, word, *Trace);
  } catch (const std::exception& error) {
    // On failure the wait cursor is restored and the partial trace dropped, so `MarkErrors` and
    // later calls never see it, and the message shows the exception text.
    QGuiApplication::restoreOverrideCursor();
    Trace.reset();
    MessageBox(this, QMessageBox::Critical, QString::fromUtf8(SApplicationError), QString::fromUtf8(error.what()));
    return;
  }
  QGuiApplication::restoreOverrideCursor();
  // Marks are recomputed only after a successful decode, so they compare against this trace's
  // corrected word.
  ui.StepsBrowser->setHtml(StepsHtml(*Trace));
  MarkErrors();
}

void TDecodeStepsWnd::HelpButtonClick() {
  // Nothing happens unless `ShowHelpContents` succeeds and a help window exists; then its browser
  // is pointed at this window's page.
  if (!ShowHelpContents(this) || HelpWindow() == nullptr) return;
  if (auto* browser = HelpWindow()->findChild<THelpBrowser*>())
    browser->setSource(QUrl(QStringLiteral("decodesteps.html")));
}

// ---- the steps as text ----

QString TDecodeStepsWnd::WordHtml(const std::vector<uint8_t>& bits) const {
  // Longer words are given only as a bit count and referred to the cells.
  if (static_cast<int32_t>(bits.size()) > ListedWordBits) return tr("%1 бит (см. ячейки слова)").arg(bits.size());
  return QStringLiteral("<tt>") + WordText(bits) + QStringLiteral("</tt>");
}

QString TDecodeStepsWnd::PowerHtml(const TDecodeTrace& trace, uint32_t value) const {
  const int32_t log = trace.LogOf(value);
  // A negative logarithm means the zero element, and logarithm 0 is printed as "1" rather than α⁰.
  if (log < 0) return QStringLiteral("0");
  return log == 0 ? QStringLiteral("1") : QStringLiteral("α<sup>%1</sup>").arg(log);
}

QString TDecodeStepsWnd::PolyHtml(const TDecodeTrace& trace, const std::vector<uint32_t>& c) const {
  QStringList terms;
  int written = 0, left = 0;
  // `c[i]` is the coefficient of xⁱ, lowest power first. Zero coefficients are skipped, and after
  // `ListedTerms` written terms the rest are only counted.
  for (size_t i = 0; i < c.size(); ++i) {
    if (c[i] == 0) continue;
    if (written == ListedTerms) {
      ++left;
      continue;
    }
    ++written;
    const int32_t log = trace.LogOf(c[i]);
    // A coefficient of 1 is dropped before a power of x but kept alone: {α³, 1, 0, α⁵} gives "α³ +
    // x + α⁵x³".
    QString term = i > 0 && log == 0 ? QString() : PowerHtml(trace, c[i]);
    if (i == 1) term += QStringLiteral("x");
    if (i > 1) term += QStringLiteral("x<sup>%1</sup>").arg(i);
    terms << term;
  }
  // A polynomial with no nonzero coefficient reads "0".
  if (terms.isEmpty()) return QStringLiteral("0");
  QString text = terms.join(QStringLiteral(" + "));
  if (left > 0) text += tr(" + … (ещё членов: %1)").arg(left);
  return text;
}

QString TDecodeStepsWnd::VerdictText(const TDecodeTrace& trace) const {
  // "Beyond correction" is checked first, so it wins over any `Outcome` count.
  if (trace.IsBeyond()) return tr("<b>За пределами исправления</b>: декодер видит больше ошибок, чем исправляет.");
  if (trace.Outcome == 0) return tr("Ошибок не найдено: слово принято как есть.");
  return tr("Исправлено бит: %1.").arg(trace.Outcome);
}

QString TDecodeStepsWnd::BchSteps(const TDecodeTrace& trace) const {
  QString html;
  html += tr("<p>Поле GF(2<sup>%1</sup>) по модулю многочлена <tt>%2</tt>.</p>")
              .arg(trace.FieldDegree)
              .arg(QString::fromStdString(trace.FieldPoly));
  html +=
      tr("<p><b>Синдромы</b> S<sub>i</sub> = r(α<sup>i</sup>):</p>"
         "<table border=1 cellspacing=0 cellpadding=3><tr><th>i</th><th>S<sub>i</sub></th><th>двоичный вид</th></tr>");
  // Syndromes are numbered from 1, as S₁, S₂, …, each in power form and as `FieldDegree` binary
  // digits; only the first `ListedRows` are listed.
  for (size_t i = 0; i < trace.Syndromes.size() && i < ListedRows; ++i)
    html += QStringLiteral("<tr><td>%1</td><td>%2</td><td><tt>%3</tt></td></tr>")
                .arg(i + 1)
                .arg(PowerHtml(trace, trace.Syndromes[i]), ValueBits(trace.Syndromes[i], trace.FieldDegree));
  html += QStringLiteral("</table>");
  html +=
      tr("<p><b>Берлекэмп – Мэсси</b>: на чётных шагах Δ = 0, так как S<sub>2j</sub> = S<sub>j</sub><sup>2</sup>.</p>"
         "<table border=1 cellspacing=0 cellpadding=3><tr><th>шаг</th><th>Δ</th><th>σ(x)</th><th>L</th>"
         "<th>B(x)</th></tr>");
  for (size_t j = 0; j < trace.Steps.size() && j < ListedRows; ++j) {
    const TLocatorStep& s = trace.Steps[j];
    html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>")
                .arg(s.Step)
                .arg(PowerHtml(trace, s.Discrepancy), PolyHtml(trace, s.Sigma))
                .arg(s.L)
                .arg(PolyHtml(trace, s.B));
  }
  html += QStringLiteral("</table>");
  // Steps beyond `ListedRows` are counted in a closing line.
  if (trace.Steps.size() > ListedRows) html += tr("<p>… и ещё шагов: %1.</p>").arg(trace.Steps.size() - ListedRows);
  QStringList roots;
  for (size_t i = 0; i < trace.Roots.size() && i < ListedRows; ++i)
    roots << tr("σ(α<sup>%1</sup>) = 0 → позиция %2").arg(trace.Roots[i].Exponent).arg(trace.Roots[i].Position);
  html += tr("<p><b>Поиск корней</b> (Ченя): %1</p>")
              .arg(roots.isEmpty() ? tr("корней нет") : roots.join(QStringLiteral("; ")));
  // The degree-versus-roots line appears only when the locator has positive degree; otherwise
  // there is nothing to compare.
  if (trace.LocatorDegree > 0)
    html += tr("<p>Степень локатора %1, различных корней %2: %3.</p>")
                .arg(trace.LocatorDegree)
                .arg(trace.RootCount)
                .arg(trace.IsBeyond() ? tr("не совпадают или степень больше t — за пределами исправления")
                                      : tr("совпадают — ошибки в найденных позициях"));
  return html;
}

QString TDecodeStepsWnd::VoteSteps(const TDecodeTrace& trace) const {
  QString html = tr("<p><b>Мажоритарное декодирование</b> по уровням, от r до 0 (ничья даёт 1).</p>");
  // Votes arrive grouped by level. A change of `Level` closes the previous table, writes that
  // level's residual and opens a new table headed with the new level's vote count.
  int level = -1;
  size_t listed = 0, hidden = 0;
  for (const TVote& v : trace.Votes) {
    if (v.Level != level) {
      if (level >= 0) html += QStringLiteral("</table>");
      for (const TLevelResidual& r : trace.Residuals)
        if (r.Level == level) html += tr("<p>Остаток после уровня %1: %2</p>").arg(level).arg(WordHtml(r.Residual));
      level = v.Level;
      html += tr("<p>Уровень %1: проверочных сумм на бит %2.</p>"
                 "<table border=1 cellspacing=0 cellpadding=3><tr><th>бит</th><th>проверочные суммы</th>"
                 "<th>за 0</th><th>за 1</th><th>итог</th></tr>")
                  .arg(v.Level)
                  .arg(v.Count);
    }
    // `listed` runs across all levels, so after `ListedRows` rows only the count grows. A new
    // level can still open an empty table.
    if (listed++ >= ListedRows) {
      ++hidden;
      continue;
    }
    QString sums;
    for (const uint8_t b : v.Sums) sums += b ? QLatin1Char('1') : QLatin1Char('0');
    html += QStringLiteral("<tr><td>%1</td><td><tt>%2</tt></td><td>%3</td><td>%4</td><td>%5</td></tr>")
                .arg(v.Row)
                .arg(sums.isEmpty() ? tr("(не перечислены)") : sums)
                .arg(v.Count - v.Ones)
                .arg(v.Ones)
                .arg(2 * v.Ones == v.Count ? tr("ничья → 1") : QString::number(v.Bit));
  }
  if (level >= 0) html += QStringLiteral("</table>");
  if (hidden > 0) html += tr("<p>… и ещё голосований: %1.</p>").arg(hidden);
  // The last level's residual is written here, because no further level change triggers it inside
  // the loop.
  for (const TLevelResidual& r : trace.Residuals)
    if (r.Level == level) html += tr("<p>Остаток после уровня %1: %2</p>").arg(level).arg(WordHtml(r.Residual));
  // The constant bit is shown from its own fields, with a tie when its weight is exactly half the
  // length.
  if (trace.HasConstant)
    html += tr("<p>Уровень 0: вес остатка %1 из %2 → бит 0 = %3%4.</p>")
                .arg(trace.ConstantWeight)
                .arg(trace.ConstantLength)
                .arg(trace.ConstantBit ? 1 : 0)
                .arg(2 * trace.ConstantWeight == trace.ConstantLength ? tr(" (ничья)") : QString());
  return html;
}

QString TDecodeStepsWnd::InnerSteps(const TDecodeTrace& trace, int depth) const {
  // %1 is the interleaving depth and %2 its double, so depth 3 reads "bits j, j + 3, j + 6, …".
  QString html = tr("<p><b>Перемежение</b> глубины %1: внутреннее слово j составляют биты j, j + %1, j + %2, …</p>"
                    "<table border=1 cellspacing=0 cellpadding=3><tr><th>слово</th><th>ошибок найдено</th>"
                    "<th>итог</th></tr>")
                     .arg(trace.Depth)
                     .arg(2 * trace.Depth);
  size_t shown = 0;
  for (size_t j = 0; j < trace.InnerWords.size(); ++j) {
    const TInnerWord& w = trace.InnerWords[j];
    // Only inner words with a nonzero outcome, plus the traced one at `InnerIndex`, get a row.
    // Error-free words are covered by the sentence after the table.
    if (w.Outcome == 0 && j != static_cast<size_t>(trace.InnerIndex)) continue;
    if (shown++ >= ListedRows) continue;
    html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                .arg(j)
                .arg(w.Outcome == BeyondCorrection ? QStringLiteral("—") : QString::number(w.Outcome))
                .arg(w.Outcome == BeyondCorrection ? tr("за пределами исправления")
                     : w.Outcome == 0              ? tr("без ошибок")
                                                   : tr("исправлено"));
  }
  html += QStringLiteral("</table>");
  html += tr("<p>Остальные внутренние слова (всего %1) приняты без ошибок.</p>").arg(trace.InnerWords.size());
  if (trace.Inner) {
    html += tr("<h3>Внутреннее слово %1 по шагам</h3>").arg(trace.InnerIndex);
    // The traced inner word's steps come from `TraceSection` again, one nesting level deeper;
    // `depth` counts nesting and is unrelated to `trace.Depth`.
    html += TraceSection(*trace.Inner, depth + 1);
  }
  return html;
}

QString TDecodeStepsWnd::TraceSection(const TDecodeTrace& trace, int depth) const {
  // Each section below appears only when the trace filled its fields, so one trace can show a
  // leader lookup, BCH steps, votes and interleaving in this fixed order.
  QString html = tr("<p>Принятое слово: %1</p>").arg(WordHtml(trace.ReceivedBits));
  if (trace.HasLeader)
    html += tr("<p>Синдром s(x) = r(x) mod g(x): <tt>%1</tt><br>Лидер смежного класса из таблицы: <tt>%2</tt>, "
               "вес %3</p>")
                .arg(ValueBits(trace.SyndromeValue, trace.SyndromeBits),
                     ValueBits(trace.Leader, static_cast<int32_t>(trace.ReceivedBits.size())))
                .arg(trace.LeaderWeight);
  if (trace.FieldDegree > 0) html += BchSteps(trace);
  if (!trace.Votes.empty() || trace.HasConstant) html += VoteSteps(trace);
  if (trace.Depth > 0) html += InnerSteps(trace, depth);
  if (!trace.Corrected.empty()) html += tr("<p>Исправленное слово: %1</p>").arg(WordHtml(trace.Corrected));
  html += tr("<p>Информационное слово: %1</p><p>%2</p>").arg(WordHtml(trace.Information), VerdictText(trace));
  return html;
}

QString TDecodeStepsWnd::StepsHtml(const TDecodeTrace& trace) const {
  // Needs `FCode` set. Errors are counted against `Sent`, using the bits the trace recorded as
  // received.
  const std::vector<int32_t> errors = Differences(Sent, trace.ReceivedBits);
  QString html = tr("<p>Внесено ошибок: %1%2.</p>")
                     .arg(errors.size())
                     .arg(errors.empty() ? QString() : tr(" (позиции %1)").arg(PositionsText(errors)));
  html += TraceSection(trace, 0);
  // Re-encodes the decoded information word and compares it with `Sent`, which tells whether
  // decoding restored the transmitted word, not just some code word.
  TWord info(FCode->GetInfoLength()), codeWord(FCode->GetCodeLength());
  ToWord(trace.Information, info);
  FCode->Encode(info, codeWord);
  html += BitsOf(codeWord) == Sent ? tr("<p>Декодированное слово совпадает с переданным.</p>")
                                   : tr("<p><b>Декодированное слово не совпадает с переданным.</b></p>");
  return html;
}

// ---- the code's structure ----

namespace {
// Matrices are shown up to this length, saved at any length whose matrices fit in this many bytes.
constexpr int32_t ShownMatrixLength = 255;
// The byte limit is compared with `MatrixBytes(n)` in `SaveMatrices` before any matrix is built.
constexpr int64_t SavedMatrixBytes = int64_t{1} << 30;

// A binary polynomial's text (highest coefficient first) as x^i terms.
QString BinaryPolyHtml(const std::string& text) {
  QStringList terms;
  // The first character is the highest power: "1011" gives "x³ + x + 1". Any character other than
  // '1' is skipped, and text with no '1' reads "0".
  const auto d = static_cast<int>(text.size()) - 1;
  for (int i = 0; i <= d; ++i) {
    if (text[static_cast<size_t>(i)] != '1') continue;
    const int power = d - i;
    terms << (power == 0   ? QStringLiteral("1")
              : power == 1 ? QStringLiteral("x")
                           : QStringLiteral("x<sup>%1</sup>").arg(power));
  }
  return terms.isEmpty() ? QStringLiteral("0") : terms.join(QStringLiteral(" + "));
}

QString MatrixHtml(const TBitMatrix& matrix) {
  // One line of 0s and 1s per matrix row inside `<pre>`, so the columns stay aligned.
  QString html = QStringLiteral("<pre>");
  for (int32_t r = 0; r < matrix.Rows; ++r) {
    for (int32_t c = 0; c < matrix.Columns; ++c) html += matrix.At(r, c) ? QLatin1Char('1') : QLatin1Char('0');
    html += QLatin1Char('\n');
  }
  return html + QStringLiteral("</pre>");
}
}  // namespace

QString TDecodeStepsWnd::FieldHtml(TBCHExCode& code) const {
  const int32_t m = code.ParamMValue(), n = code.GetCodeLength();
  QString html = tr("<h3>Поле GF(2<sup>%1</sup>)</h3><p>Неприводимый многочлен: %2 (<tt>%3</tt>); примитивный элемент "
                    "α = <tt>%4</tt>.</p>")
                     .arg(m)
                     .arg(BinaryPolyHtml(code.PrimePoly.ToString()), QString::fromStdString(code.PrimePoly.ToString()),
                          QString::fromStdString(code.Alpha.ToString()));
  // The power table, with one row per αⁱ for i = 0 … n − 1, is built only for m ≤ 8; larger fields
  // get a note.
  if (m <= 8) {
    html += tr(
        "<table border=1 cellspacing=0 cellpadding=2><tr><th>степень</th><th>многочлен</th><th>двоичный вид</th></tr>");
    for (int32_t i = 0; i < n; ++i) {
      const std::string value = code.PowerTable->Items(i).ToString();
      html += QStringLiteral("<tr><td>α<sup>%1</sup></td><td>%2</td><td><tt>%3</tt></td></tr>")
                  .arg(i)
                  .arg(BinaryPolyHtml(value), ValueBits(static_cast<uint32_t>(std::stoul(value, nullptr, 2)), m));
    }
    html += QStringLiteral("</table>");
  } else {
    html += tr("<p>Таблица поля показывается для m ≤ 8.</p>");
  }
  html +=
      tr("<h3>Циклотомические классы и минимальные многочлены</h3>"
         "<table border=1 cellspacing=0 cellpadding=2><tr><th>класс</th><th>минимальный многочлен</th></tr>");
  size_t rows = 0;
  for (const TCyclotomicCoset& coset : CyclotomicCosets(code)) {
    // Cosets past `ListedRows` are only counted, and each listed coset shows at most 32 exponents
    // followed by an ellipsis.
    if (rows++ >= ListedRows) continue;
    QStringList exponents;
    for (size_t i = 0; i < coset.Exponents.size() && i < 32; ++i) exponents << QString::number(coset.Exponents[i]);
    if (coset.Exponents.size() > 32) exponents << QStringLiteral("…");
    html += QStringLiteral("<tr><td>{%1}</td><td>%2</td></tr>")
                .arg(exponents.join(QStringLiteral(", ")), BinaryPolyHtml(coset.Minimal));
  }
  html += QStringLiteral("</table>");
  if (rows > ListedRows) html += tr("<p>… и ещё классов: %1.</p>").arg(rows - ListedRows);
  html +=
      tr("<p>Порождающий многочлен g(x) — их произведение: %1</p>").arg(BinaryPolyHtml(code.GeneratorPoly.ToString()));
  return html;
}

QString TDecodeStepsWnd::LeadersHtml(const TBCHCode& code) const {
  // The filter is trimmed and matched as a prefix of the syndrome's padded binary text, e.g. "01"
  // keeps only syndromes beginning 01.
  const QString find = ui.FindEdit->text().trimmed();
  QString html =
      tr("<h3>Таблица лидеров смежных классов</h3><p>Синдром s(x) = r(x) mod g(x) → лидер (слово наименьшего "
         "веса с этим синдромом). Поле «Найти» отбирает синдромы, начинающиеся с набранных цифр.</p>"
         "<table border=1 cellspacing=0 cellpadding=2><tr><th>синдром</th><th>лидер</th><th>вес</th></tr>");
  for (const auto& [syndrome, leader] : CosetLeaders(code)) {
    const QString s = ValueBits(syndrome, 10);
    if (!find.isEmpty() && !s.startsWith(find)) continue;
    html += QStringLiteral("<tr><td><tt>%1</tt></td><td><tt>%2</tt></td><td>%3</td></tr>")
                .arg(s, ValueBits(leader, 15))
                .arg(std::popcount(leader));
  }
  return html + QStringLiteral("</table>");
}

QString TDecodeStepsWnd::MonomialsHtml(const TRMCode& code) const {
  QString html =
      tr("<h3>Строки порождающей матрицы как одночлены</h3><table border=1 cellspacing=0 cellpadding=2>"
         "<tr><th>строка</th><th>одночлен</th></tr>");
  const std::vector<std::string> rows = RowMonomials(code);
  for (size_t i = 0; i < rows.size() && i < ListedRows; ++i)
    html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                .arg(i)
                .arg(QString::fromStdString(rows[i]).replace(QRegularExpression(QStringLiteral("x(\\d+)")),
                                                             QStringLiteral("x<sub>\\1</sub>")));
  html += QStringLiteral("</table>");
  if (rows.size() > ListedRows) html += tr("<p>… и ещё строк: %1.</p>").arg(rows.size() - ListedRows);
  return html;
}

void TDecodeStepsWnd::ShowStructure() {
  if (!FCode) return;
  const int32_t n = FCode->GetCodeLength(), k = FCode->GetInfoLength();
  // The description is HTML-escaped before its line breaks become `<br>`, so the inserted tags are
  // not escaped in turn.
  QString description = QString::fromStdString(FCode->GetDescription()).toHtmlEscaped();
  description.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
  QString html = QStringLiteral("<p>%1</p>").arg(description);
  // Each cast is tested on its own, so every cast that succeeds adds its section.
  if (auto* bch = dynamic_cast<TBCHExCode*>(FCode.get())) html += FieldHtml(*bch);
  if (auto* bch15 = dynamic_cast<TBCHCode*>(FCode.get())) html += LeadersHtml(*bch15);
  if (auto* rm = dynamic_cast<TRMCode*>(FCode.get())) html += MonomialsHtml(*rm);
  // The matrices are built and shown only for n ≤ `ShownMatrixLength`; H is derived from G, and
  // its row count comes from that result.
  if (n <= ShownMatrixLength) {
    const TBitMatrix g = GeneratorMatrix(*FCode);
    html +=
        tr("<h3>Порождающая матрица G (%1 × %2), позиции 0 … n − 1 слева направо</h3>").arg(k).arg(n) + MatrixHtml(g);
    const TBitMatrix h = CheckMatrix(g);
    html += tr("<h3>Проверочная матрица H (%1 × %2), G·H<sup>T</sup> = 0</h3>").arg(h.Rows).arg(n) + MatrixHtml(h);
  } else {
    html += tr("<p>Матрицы показываются для n ≤ %1; сохраните их в файл кнопками выше.</p>").arg(ShownMatrixLength);
  }
  // The scroll position is kept across `setHtml`, so refiltering the leader table does not jump
  // back to the top.
  const int scroll = ui.StructureBrowser->verticalScrollBar()->value();
  ui.StructureBrowser->setHtml(html);
  ui.StructureBrowser->verticalScrollBar()->setValue(scroll);
}

void TDecodeStepsWnd::FindEditChange() {
  // For `TBCHCode` the find text filters the leader table, so the page is rebuilt. Any other code
  // moves the cursor to the start and searches for the first occurrence.
  if (dynamic_cast<TBCHCode*>(FCode.get()) != nullptr) {
    ShowStructure();
    return;
  }
  QTextCursor start = ui.StructureBrowser->textCursor();
  start.movePosition(QTextCursor::Start);
  ui.StructureBrowser->setTextCursor(start);
  if (!ui.FindEdit->text().isEmpty()) ui.StructureBrowser->find(ui.FindEdit->text());
}

void TDecodeStepsWnd::SaveMatrices(bool csv) {
  if (!FCode) return;
  const int32_t n = FCode->GetCodeLength();
  // The size check runs before the file dialog, so an oversized code never asks for a file name.
  if (MatrixBytes(n) > SavedMatrixBytes) {
    MessageBox(this, QMessageBox::Critical, QString::fromUtf8(SApplicationError),
               tr("Матрицы кода длины %1 не помещаются в памяти.").arg(n));
    return;
  }
  TFileDialog dialog;
  dialog.Kind = TFileDialog::Save;
  dialog.Title = tr("Сохранить матрицы кода");
  dialog.Filter = csv ? tr("Таблица CSV (*.csv)|*.csv") : tr("Текст (*.txt)|*.txt");
  dialog.DefaultExt = csv ? QStringLiteral("csv") : QStringLiteral("txt");
  dialog.OverwritePrompt = true;
  dialog.OnExecute = SaveDialogHook;
  if (!dialog.Execute(this)) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  std::ostringstream out;
  const TBitMatrix g = GeneratorMatrix(*FCode);
  // Text output labels the two matrices "G" and "H"; CSV output separates them only by a blank
  // line.
  out << (csv ? "" : "G\n");
  WriteMatrix(out, g, csv);
  out << (csv ? "\n" : "H\n");
  WriteMatrix(out, CheckMatrix(g), csv);
  QGuiApplication::restoreOverrideCursor();
  const std::string text = out.str();
  // `QSaveFile` replaces the target only on `commit`, so a failed open, a short write or a failed
  // commit leaves any existing file as it was and shows an error.
  QSaveFile file(dialog.FileName);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) || !file.commit())
    MessageBox(this, QMessageBox::Critical, QString::fromUtf8(SApplicationError),
               tr("Не удалось записать файл \"%1\"").arg(dialog.FileName));
}

void TDecodeStepsWnd::SaveTextButtonClick() { SaveMatrices(false); }
void TDecodeStepsWnd::SaveCsvButtonClick() { SaveMatrices(true); }
