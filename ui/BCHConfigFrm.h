// The BCH(m, t) parameter dialog: m and t stepped by their arrows, n = 2^m - 1 shown beside m, and
// t's upper limit following m. Accepting builds the code for the chosen pair.
#pragma once

#include <exception>

#include <QDialog>

#include "coding/Code.h"
#include "ui/UpDown.h"
#include "ui_BCHConfigFrm.h"

class TBCHExCode;

class TBCHConfigForm : public QDialog {
  Q_OBJECT

public:
  explicit TBCHConfigForm(QWidget* parent = nullptr);

  // Shows the dialog for the code modally; true when it closed with the accept result. A pair that
  // the code refuses is raised here, once the dialog has closed.
  static bool Execute(TBCHExCode& code, QWidget* parent);

  void SetCode(TBCHExCode* code);
  void MUpDownChangingEx(TUpDownControl& sender, bool& allowChange, int newValue, TUpDownDirection direction);
  void Button1Click();
  void FormClose();

  Ui::BCHConfigForm ui;
  TBCHExCode* CurrentCode = nullptr;
  // What Button1Click raised; the dialog still closes with the accept result.
  std::exception_ptr Error;

protected:
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Makes Configure of TBCHExCode show the dialog, modal over the window whose handle it is given.
void InstallBCHConfigDialog();
