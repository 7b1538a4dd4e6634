#include "ui/InterleaveConfigFrm.h"

#include <algorithm>
#include <exception>
#include <initializer_list>

#include <QCoreApplication>
#include <QIntValidator>

#include "codes/Interleaved.h"
#include "platform/SysUtils.h"
#include "ui/Forms.h"
#include "ui/HelpFrm.h"
#include "ui/MessageBoxes.h"

namespace {

constexpr const char* Context = "TInterleaveConfigForm";

// The noun after "до": genitive singular after 1, 21, 31, … (but not 11), genitive plural otherwise.
// Another language picks its own form by the count: both Russian forms are plural entries of the
// catalogue.
QByteArray Genitive(int64_t count, const char* singular, const char* plural) {
  const char* noun = count % 10 == 1 && count % 100 != 11 ? singular : plural;
  return QCoreApplication::translate(Context, noun, nullptr, static_cast<int>(std::min<int64_t>(count, 1000000)))
      .toUtf8();
}
const char* const NounForms[] = {QT_TRANSLATE_N_NOOP("TInterleaveConfigForm", "бита"),
                                 QT_TRANSLATE_N_NOOP("TInterleaveConfigForm", "бит"),
                                 QT_TRANSLATE_N_NOOP("TInterleaveConfigForm", "байта"),
                                 QT_TRANSLATE_N_NOOP("TInterleaveConfigForm", "байт")};

// A format of the module in the chosen language.
QByteArray Translated(const char* format) { return QCoreApplication::translate(Context, format).toUtf8(); }

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

QString BurstToText(int64_t bits) {
  if (bits <= 0) return QCoreApplication::translate(Context, SInterleaveNoBurst);
  const QByteArray bitNoun = Genitive(bits, NounForms[0], NounForms[1]);
  // A burst of whole bytes is corrected wherever it starts once its bits are within reach.
  const int64_t bytes = bits / 8;
  if (bytes == 0)
    return Text(Format(Translated(SInterleaveShortBurst).constData(), static_cast<long long>(bits), bitNoun.constData()));
  return Text(Format(Translated(SInterleaveBurst).constData(), static_cast<long long>(bits), bitNoun.constData(),
                     static_cast<long long>(bytes), Genitive(bytes, NounForms[2], NounForms[3]).constData()));
}

int32_t MaxDepthFor(int64_t innerLength) {
  return static_cast<int32_t>(std::min<int64_t>(InterleaveMaxDepth, InterleaveMaxBits / std::max<int64_t>(innerLength, 1)));
}

TInterleaveConfigForm::TInterleaveConfigForm(QWidget* parent) : QDialog(parent) {
  ui.setupUi(this);
  SetHelpPage(*this, QStringLiteral("interleave.html"));
  setFont(FormFont());
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  // Every registered code can be the inner one, except an interleaved code itself.
  for (TCodeClass cls : CodeList->Items) {
    if (cls->InheritsFrom(TInterleavedCode::Class())) continue;
    FClasses.push_back(cls);
    ui.InnerComboBox->addItem(Text(cls->GetName()));
  }
  PlaceControls();

  ui.DepthUpDown->SetMin(1);
  ui.DepthUpDown->SetMax(InterleaveMaxDepth);
  ui.DepthUpDown->SetAssociate(ui.DepthEdit);
  // Digits only, and a number beyond the range is no depth: the edit keeps it (the arrows would
  // put their position back) so that accepting can say what is wrong with it.
  FDepthValidator = new QIntValidator(1, InterleaveMaxDepth, ui.DepthEdit);
  FDepthValidator->setLocale(QLocale::c());
  ui.DepthEdit->setValidator(FDepthValidator);
  ui.DepthUpDown->SetPosition(InterleaveDefaultDepth);
  ui.DepthUpDown->OnChangingEx = [this](TUpDownControl& sender, bool& allowChange, int newValue,
                                        TUpDownDirection direction) {
    DepthUpDownChangingEx(sender, allowChange, newValue, direction);
  };

  connect(ui.InnerComboBox, &QComboBox::activated, this, &TInterleaveConfigForm::InnerComboBoxSelect);
  connect(ui.InnerParamsButton, &QPushButton::clicked, this, &TInterleaveConfigForm::InnerParamsButtonClick);
  connect(ui.DepthEdit, &QLineEdit::textEdited, this, &TInterleaveConfigForm::DepthEditEdited);
  connect(ui.OkButton, &QPushButton::clicked, this, &TInterleaveConfigForm::OkButtonClick);
  connect(ui.CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TInterleaveConfigForm::~TInterleaveConfigForm() = default;

void TInterleaveConfigForm::PlaceControls() {
  for (QLabel* label : {ui.Label3, ui.Label4, ui.Label5}) label->adjustSize();
  const QFontMetrics metrics = fontMetrics();
  // The list and the depth's edit stand in one column right of their captions (measured with the
  // access key's marker, a little wider than shown).
  int column = ui.InnerComboBox->x();
  for (QLabel* caption : {ui.Label1, ui.Label2}) {
    caption->resize(metrics.horizontalAdvance(caption->text()) + 2, caption->height());
    column = std::max(column, caption->geometry().right() + 6);
  }
  const int shift = column - ui.InnerComboBox->x();
  for (QWidget* control : std::initializer_list<QWidget*>{ui.InnerComboBox, ui.DepthEdit, ui.DepthUpDown, ui.DepthRangeLabel})
    control->move(control->x() + shift, control->y());
  // The list is as wide as its longest name needs, the button follows it.
  int listWidth = ui.InnerComboBox->width();
  for (int i = 0; i < ui.InnerComboBox->count(); ++i)
    listWidth = std::max(listWidth, metrics.horizontalAdvance(ui.InnerComboBox->itemText(i)) + 32);
  ui.InnerComboBox->resize(listWidth, ui.InnerComboBox->height());
  ui.InnerParamsButton->move(ui.InnerComboBox->geometry().right() + 9, ui.InnerParamsButton->y());
  ui.InnerParamsButton->resize(std::max(ui.InnerParamsButton->width(),
                                        metrics.horizontalAdvance(ui.InnerParamsButton->text().remove('&')) + 16),
                               ui.InnerParamsButton->height());

  // The figures stand in one column right of the longest caption; the box is as wide as the
  // widest figures and the longest burst line (2^23 bits at most: t < n_inner / 2) need.
  int left = ui.NLabel->x();
  for (const QLabel* caption : {ui.Label3, ui.Label4, ui.Label5}) left = std::max(left, caption->geometry().right() + 6);
  const int valueWidth = metrics.horizontalAdvance(Text(Format(SInterleaveProduct, 16777216LL, 65536, 65536))) + 4;
  for (QLabel* value : {ui.NLabel, ui.KLabel, ui.TLabel}) value->setGeometry(left, value->y(), valueWidth, value->height());
  const int burstWidth = std::max(metrics.horizontalAdvance(BurstToText((int64_t{1} << 23) - 1)),
                                  metrics.horizontalAdvance(Text(Format(Translated(SInterleaveBadDepth).constData(), InterleaveMaxDepth)))) + 4;
  ui.BurstLabel->resize(std::max(ui.BurstLabel->width(), burstWidth), ui.BurstLabel->height());

  // The box reaches as far as its contents or the top row's button, whichever is further right; the
  // form keeps the same margin on both sides, the cancel button stays at the right edge.
  const int right = std::max({ui.GroupBox1->geometry().right(), ui.GroupBox1->x() + left + valueWidth + 8,
                              ui.GroupBox1->x() + ui.BurstLabel->geometry().right() + 9,
                              ui.InnerParamsButton->geometry().right()});
  ui.GroupBox1->resize(right + 1 - ui.GroupBox1->x(), ui.GroupBox1->height());
  const int width = right + 1 + ui.GroupBox1->x();
  ui.CancelButton->move(width - ui.GroupBox1->x() - ui.CancelButton->width(), ui.CancelButton->y());
  ui.DepthRangeLabel->resize(metrics.horizontalAdvance(Text(Format(Translated(SInterleaveDepthRange).constData(), InterleaveMaxDepth))) + 4,
                             ui.DepthRangeLabel->height());
  setFixedSize(width, height());
}

bool TInterleaveConfigForm::Execute(TInterleavedCode& code, QWidget* parent) {
  TInterleaveConfigForm form(parent);
  form.SetCode(&code);
  return form.exec() == QDialog::Accepted;
}

void TInterleaveConfigForm::SetCode(TInterleavedCode* code) {
  CurrentCode = code;
  if (code == nullptr) return;
  FWorking = std::make_unique<TInterleavedCode>(nullptr);
  FLeft.clear();
  FLeft.resize(FClasses.size());
  const auto found = std::find(FClasses.begin(), FClasses.end(), &code->GetInner().CodeClass());
  FShownIndex = found == FClasses.end() ? -1 : static_cast<int>(found - FClasses.begin());
  ui.InnerComboBox->setCurrentIndex(FShownIndex);
  AdoptInner(CopyCode(code->GetInner()), code->GetDepth());
}

void TInterleaveConfigForm::AdoptInner(std::unique_ptr<TCode> inner, int32_t depth) {
  depth = std::clamp(depth, 1, MaxDepthFor(inner->GetCodeLength()));
  FWorking->SetParts(depth, std::move(inner));
  ShowWorking();
}

void TInterleaveConfigForm::ShowWorking() {
  const int32_t maxDepth = MaxDepthFor(FWorking->GetInner().GetCodeLength());
  ui.DepthUpDown->SetMax(maxDepth);
  FDepthValidator->setTop(maxDepth);
  ui.DepthRangeLabel->setText(Text(Format(Translated(SInterleaveDepthRange).constData(), maxDepth)));
  ui.InnerParamsButton->setEnabled(FWorking->GetInner().IsConfigurable());
  ui.DepthUpDown->SetPosition(FWorking->GetDepth());
  // A text typed into the edit that the arrows did not take goes too.
  ui.DepthEdit->setText(QString::number(FWorking->GetDepth()));
  UpdateInfo();
}

void TInterleaveConfigForm::UpdateInfo() {
  TInterleavedCode& code = *FWorking;
  const int32_t depth = code.GetDepth();
  TCode& inner = code.GetInner();
  ui.NLabel->setText(Text(Format(SInterleaveProduct, static_cast<long long>(code.GetCodeLength()), depth,
                                 inner.GetCodeLength())));
  ui.KLabel->setText(Text(Format(SInterleaveProduct, static_cast<long long>(code.GetInfoLength()), depth,
                                 inner.GetInfoLength())));
  // Any t errors of a word are corrected, wherever they lie: t of the inner code.
  const int64_t burst = code.GuaranteedBurstBits();
  ui.TLabel->setText(QString::number(burst / depth));
  ui.BurstLabel->setText(BurstToText(burst));
}

void TInterleaveConfigForm::ShowBadDepth() {
  for (QLabel* value : {ui.NLabel, ui.KLabel, ui.TLabel}) value->setText(QStringLiteral("?"));
  ui.BurstLabel->setText(Text(Format(Translated(SInterleaveBadDepth).constData(), ui.DepthUpDown->Max())));
}

bool TInterleaveConfigForm::ShownDepth(int32_t& depth) const {
  bool isNumber = false;
  const int value = ui.DepthEdit->text().trimmed().toInt(&isNumber);
  if (!isNumber || value < 1 || value > ui.DepthUpDown->Max()) return false;
  depth = value;
  return true;
}

int32_t TInterleaveConfigForm::WantedDepth() const {
  bool isNumber = false;
  const qlonglong typed = ui.DepthEdit->text().trimmed().toLongLong(&isNumber);
  if (!isNumber || typed < 1) return FWorking->GetDepth();
  return static_cast<int32_t>(std::min<qlonglong>(typed, InterleaveMaxDepth));
}

void TInterleaveConfigForm::InnerComboBoxSelect() {
  const int index = ui.InnerComboBox->currentIndex();
  if (index < 0 || index == FShownIndex) return;
  const auto chosen = static_cast<size_t>(index);
  try {
    std::unique_ptr<TCode> inner = FLeft[chosen] ? std::move(FLeft[chosen])
                                                 : std::unique_ptr<TCode>(FClasses[chosen]->CreateCode(nullptr));
    std::unique_ptr<TCode> left = CopyCode(FWorking->GetInner());
    AdoptInner(std::move(inner), WantedDepth());
    if (FShownIndex >= 0) FLeft[static_cast<size_t>(FShownIndex)] = std::move(left);
    FShownIndex = index;
  } catch (const std::exception& error) {
    ShowError(QString::fromUtf8(error.what()));
    ui.InnerComboBox->setCurrentIndex(FShownIndex);
    ShowWorking();
  }
}

void TInterleaveConfigForm::InnerParamsButtonClick() {
  try {
    // The inner code's own dialog works on a copy, so that cancelling this dialog undoes it too.
    std::unique_ptr<TCode> inner = CopyCode(FWorking->GetInner());
    bool accepted = false;
    try {
      accepted = inner->Configure(static_cast<TWindowHandle>(static_cast<QWidget*>(this)));
    } catch (const std::exception& error) {
      // A refused parameter leaves the code as it was; some failures come after the new
      // parameters are in place, so the copy is taken either way.
      ShowError(QString::fromUtf8(error.what()));
      accepted = true;
    }
    if (accepted) AdoptInner(std::move(inner), WantedDepth());
  } catch (const std::exception& error) {
    ShowError(QString::fromUtf8(error.what()));
    ShowWorking();
  }
}

void TInterleaveConfigForm::DepthUpDownChangingEx(TUpDownControl& sender, bool& allowChange, int newValue,
                                                  TUpDownDirection) {
  allowChange = true;
  // Pressing past either end changes nothing.
  if (newValue < sender.Min() || newValue > sender.Max()) return;
  FWorking->SetDepth(newValue);
  UpdateInfo();
}

void TInterleaveConfigForm::DepthEditEdited() {
  int32_t depth = 0;
  if (!ShownDepth(depth)) {
    ShowBadDepth();
    return;
  }
  FWorking->SetDepth(depth);
  UpdateInfo();
}

void TInterleaveConfigForm::OkButtonClick() {
  int32_t depth = 0;
  if (!ShownDepth(depth)) {
    ShowError(Text(Format(Translated(SInterleaveBadDepth).constData(), ui.DepthUpDown->Max())));
    ui.DepthEdit->setFocus();
    return;
  }
  try {
    // Both at once: a longer inner code may need a smaller depth than the code has now.
    CurrentCode->SetParts(depth, CopyCode(FWorking->GetInner()));
  } catch (const std::exception& error) {
    ShowError(QString::fromUtf8(error.what()));
    return;
  }
  accept();
}

void TInterleaveConfigForm::ShowError(const QString& text) {
  MessageBox(this, QMessageBox::Critical, windowTitle(), text);
}

void TInterleaveConfigForm::FormClose() { CurrentCode = nullptr; }

void TInterleaveConfigForm::done(int result) {
  QDialog::done(result);
  FormClose();
}

void InstallInterleaveConfigDialog() {
  SetConfigDialog(TInterleavedCode::Class(), [](TCode& code, TWindowHandle parent) {
    return TInterleaveConfigForm::Execute(dynamic_cast<TInterleavedCode&>(code), static_cast<QWidget*>(parent));
  });
}
