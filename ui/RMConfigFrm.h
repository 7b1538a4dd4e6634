// The Reed–Muller parameter dialog: m and r stepped by their arrows (or typed), with n, k and t of
// the code that the pair would give; accepting writes the pair into the code through its setters.
#pragma once

#include <exception>

#include <QDialog>

#include "coding/Code.h"
#include "ui/UpDown.h"
#include "ui_RMConfigFrm.h"

class TRMCode;

// Localisable texts of the module: the value shown for k and t of a pair that is no code.
inline constexpr const char* SRMUnknownValue = "?";

class TRMConfigForm : public QDialog {
  Q_OBJECT

public:
  explicit TRMConfigForm(QWidget* parent = nullptr);

  // Shows the dialog for the code modally; true when it closed with the accept result. An error of
  // the setters is raised here, once the dialog has closed.
  static bool Execute(TRMCode& code, QWidget* parent);

  void SetCode(TRMCode* code);
  void MUpDownChangingEx(TUpDownControl& sender, bool& allowChange, int newValue, TUpDownDirection direction);
  void RUpDownChangingEx(TUpDownControl& sender, bool& allowChange, int newValue, TUpDownDirection direction);
  void OkButtonClick();
  void UpdateInfo(int m, int r);

  Ui::RMConfigForm ui;
  TRMCode* CurrentCode = nullptr;
  // What OkButtonClick raised; the dialog still closes with the accept result.
  std::exception_ptr Error;

private:
  void PlaceValueLabels();
};

// Makes Configure of TRMCode show the dialog, modal over the window whose handle it is given.
void InstallRMConfigDialog();
