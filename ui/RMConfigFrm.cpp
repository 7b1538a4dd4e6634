#include "ui/RMConfigFrm.h"

#include <algorithm>

#include "codes/MathUtils.h"
#include "codes/RM.h"
#include "ui/Forms.h"
#include "ui/HelpFrm.h"
#include "ui/MessageBoxes.h"

namespace {
// The code's m never leaves 2 … 15 in this dialog.
constexpr int MinM = 2;
constexpr int MaxM = RMMaxM;
}  // namespace

TRMConfigForm::TRMConfigForm(QWidget* parent) : QDialog(parent) {
  ui.setupUi(this);
  SetHelpPage(*this, QStringLiteral("rm.html"));
  setFont(FormFont());
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  for (QLabel* label : {ui.Label1, ui.Label2, ui.Label3, ui.Label4, ui.Label5}) label->adjustSize();
  setFixedSize(size());
  PlaceValueLabels();

  // The arrows start with the toolkit's range and the form's positions.
  for (auto [upDown, edit] : {std::pair{ui.MUpDown, ui.MEdit}, std::pair{ui.RUpDown, ui.REdit}}) {
    upDown->SetMin(1);
    upDown->SetPosition(1);
    upDown->SetAssociate(edit);
  }
  ui.MUpDown->OnChangingEx = [this](TUpDownControl& sender, bool& allowChange, int newValue,
                                    TUpDownDirection direction) {
    MUpDownChangingEx(sender, allowChange, newValue, direction);
  };
  ui.RUpDown->OnChangingEx = [this](TUpDownControl& sender, bool& allowChange, int newValue,
                                    TUpDownDirection direction) {
    RUpDownChangingEx(sender, allowChange, newValue, direction);
  };

  ConnectAcceptKeepingError(*this, *ui.OkButton, Error, [this] { OkButtonClick(); });
  connect(ui.CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TRMConfigForm::PlaceValueLabels() {
  // The values stand in one column right of the longest caption, at 176 pixels or further when
  // the captions need it in this font.
  int left = 176;
  for (const QLabel* caption : {ui.Label3, ui.Label4, ui.Label5}) left = std::max(left, caption->geometry().right() + 6);
  for (QLabel* value : {ui.NLabel, ui.KLabel, ui.TLabel}) value->move(left, value->y());
  // The box, and the form with it, widen by what the widest figure (n of m = 15) would lack; the
  // cancel button keeps its place under the box's right edge.
  const int needed = left + fontMetrics().horizontalAdvance(QString::number(1 << MaxM)) + 8;
  const int extra = std::max(0, needed - ui.GroupBox1->width());
  ui.GroupBox1->resize(ui.GroupBox1->width() + extra, ui.GroupBox1->height());
  ui.CancelButton->move(ui.CancelButton->x() + extra, ui.CancelButton->y());
  setFixedSize(width() + extra, height());
}

bool TRMConfigForm::Execute(TRMCode& code, QWidget* parent) {
  TRMConfigForm form(parent);
  form.SetCode(&code);
  return ExecRaisingKeptError(form, form.Error);
}

void TRMConfigForm::SetCode(TRMCode* code) {
  CurrentCode = code;
  if (code == nullptr) return;
  ui.MUpDown->SetMax(MaxM);
  ui.MUpDown->SetMin(MinM);
  ui.MUpDown->SetPosition(code->GetM());
  ui.RUpDown->SetMin(1);
  ui.RUpDown->SetMax(ui.MUpDown->Position() - 1);
  ui.RUpDown->SetPosition(code->GetR());
}

void TRMConfigForm::MUpDownChangingEx(TUpDownControl&, bool&, int newValue, TUpDownDirection) {
  if (newValue > ui.MUpDown->Max() || newValue < ui.MUpDown->Min()) return;
  // Raising m keeps r; lowering it puts r at the new m - 1, the largest r it allows.
  const bool lowered = newValue <= ui.RUpDown->Max();
  ui.RUpDown->SetMax(newValue - 1);
  if (lowered) ui.RUpDown->SetPosition(newValue - 1);
  UpdateInfo(newValue, ui.RUpDown->Position());
}

void TRMConfigForm::RUpDownChangingEx(TUpDownControl&, bool&, int newValue, TUpDownDirection) {
  UpdateInfo(ui.MUpDown->Position(), newValue);
}

void TRMConfigForm::UpdateInfo(int m, int r) {
  if (m < ui.MUpDown->Min() || m > ui.MUpDown->Max() || r < ui.RUpDown->Min() || r > ui.RUpDown->Max()) return;
  // Only the toolkit's initial range reaches beyond the m of a code.
  if (m > MaxM) return;
  ui.NLabel->setText(QString::number(uint64_t{1} << m));
  if (m > r) {
    // d = 2^(m-r) and k = C(m,0) + … + C(m,r).
    ui.TLabel->setText(QString::number(((uint64_t{1} << (m - r)) - 1) / 2));
    uint64_t k = 0;
    for (int i = 0; i <= r; ++i) k += Binomial(static_cast<uint32_t>(m), static_cast<uint32_t>(i));
    ui.KLabel->setText(QString::number(k));
  } else {
    ui.KLabel->setText(QString::fromUtf8(SRMUnknownValue));
    ui.TLabel->setText(QString::fromUtf8(SRMUnknownValue));
  }
  for (QLabel* value : {ui.NLabel, ui.KLabel, ui.TLabel}) value->adjustSize();
}

void TRMConfigForm::OkButtonClick() {
  const int m = ui.MUpDown->Position();
  const int r = ui.RUpDown->Position();
  if (r >= m) return;
  // M first: the pair is applied, and checked, when R follows.
  CurrentCode->SetM(m);
  CurrentCode->SetR(r);
}

void InstallRMConfigDialog() {
  SetConfigDialog(TRMCode::Class(), [](TCode& code, TWindowHandle parent) {
    return TRMConfigForm::Execute(dynamic_cast<TRMCode&>(code), static_cast<QWidget*>(parent));
  });
}
