#include "ui/BCHConfigFrm.h"

#include <algorithm>

#include "codes/BCHEx.h"
#include "ui/Forms.h"
#include "ui/HelpFrm.h"
#include "ui/MessageBoxes.h"

namespace {
// The degrees of the fields the code is built on.
constexpr int MinM = 2;
constexpr int MaxM = 15;
}  // namespace

TBCHConfigForm::TBCHConfigForm(QWidget* parent) : QDialog(parent) {
  ui.setupUi(this);
  SetHelpPage(*this, QStringLiteral("bch.html"));
  setFont(FormFont());
  setFixedSize(size());
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  for (QLabel* label : {ui.Label1, ui.Label2, ui.Label3}) label->adjustSize();
  // n stands right of its caption, at 195 pixels or further when the caption needs it in this font.
  ui.NLabel->move(std::max(ui.NLabel->x(), ui.Label3->geometry().right() + 4), ui.NLabel->y());
  // The hints are kept with the edits, but the form does not show them.
  for (QLineEdit* edit : {ui.Edit1, ui.Edit2}) edit->installEventFilter(this);

  ui.MUpDown->SetMin(MinM);
  ui.MUpDown->SetMax(MaxM);
  ui.MUpDown->SetPosition(2);
  ui.MUpDown->SetAssociate(ui.Edit1);
  ui.TUpDown->SetMin(1);
  ui.TUpDown->SetPosition(1);
  ui.TUpDown->SetAssociate(ui.Edit2);
  ui.MUpDown->OnChangingEx = [this](TUpDownControl& sender, bool& allowChange, int newValue,
                                    TUpDownDirection direction) {
    MUpDownChangingEx(sender, allowChange, newValue, direction);
  };

  ConnectAcceptKeepingError(*this, *ui.Button1, Error, [this] { Button1Click(); });
  connect(ui.Button2, &QPushButton::clicked, this, &QDialog::reject);
}

bool TBCHConfigForm::Execute(TBCHExCode& code, QWidget* parent) {
  TBCHConfigForm form(parent);
  form.SetCode(&code);
  return ExecRaisingKeptError(form, form.Error);
}

void TBCHConfigForm::SetCode(TBCHExCode* code) {
  CurrentCode = code;
  if (code == nullptr) return;
  // m comes first, so that t's maximum is right when t is set. The handler runs for m also when
  // the arrows already stand at it, so that n and t's maximum always match.
  bool allowChange = true;
  MUpDownChangingEx(*ui.MUpDown, allowChange, code->ParamM, TUpDownDirection::updNone);
  ui.MUpDown->SetPosition(code->ParamM);
  ui.TUpDown->SetPosition(code->ParamT);
}

void TBCHConfigForm::MUpDownChangingEx(TUpDownControl&, bool& allowChange, int newValue, TUpDownDirection) {
  allowChange = true;
  if (newValue < MinM || newValue > MaxM) return;
  // Offered up to 2^m - 2, although Build accepts t only up to 2^(m-1) - 1: the larger values are
  // refused when the dialog is accepted.
  ui.TUpDown->SetMax((1 << newValue) - 2);
  ui.NLabel->setText(QString::number((1 << newValue) - 1));
  ui.NLabel->adjustSize();
}

void TBCHConfigForm::Button1Click() {
  CurrentCode->Build(static_cast<uint32_t>(ui.MUpDown->Position()), static_cast<uint32_t>(ui.TUpDown->Position()));
}

void TBCHConfigForm::FormClose() { SetCode(nullptr); }

void TBCHConfigForm::done(int result) {
  QDialog::done(result);
  FormClose();
}

bool TBCHConfigForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip) return true;
  return QDialog::eventFilter(watched, event);
}

void InstallBCHConfigDialog() {
  SetConfigDialog(TBCHExCode::Class(), [](TCode& code, TWindowHandle parent) {
    return TBCHConfigForm::Execute(dynamic_cast<TBCHExCode&>(code), static_cast<QWidget*>(parent));
  });
}
