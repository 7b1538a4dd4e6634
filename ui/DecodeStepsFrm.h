// The window "Декодирование по шагам": an information word, its code word, the received word as
// bit cells the user flips, and the steps the code's reference decoder takes on it, as tables and
// short lines; errors found, missed or introduced are coloured on the word. It works on its own
// copy of the code, so the main window may change its code while it is open. The second tab shows
// the code's structure: field, cyclotomic cosets, generator, the coset-leader table, the
// generator rows as monomials, and the generator and check matrices.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QWidget>

#include "coding/Code.h"
#include "coding/DecodeTrace.h"
#include "ui/FileDialog.h"
#include "ui_DecodeStepsFrm.h"

class TBCHCode;
class TBCHExCode;
class TRMCode;

class TDecodeStepsWnd : public QWidget {
  Q_OBJECT

public:
  explicit TDecodeStepsWnd(QWidget* owner);
  ~TDecodeStepsWnd() override;

  // Takes a copy of the code, shows it and a new information word.
  void SetCode(TCode* code);
  TCode* Code() const { return FCode.get(); }

  void InfoEditChange();
  void RandomInfoButtonClick();
  void RandomErrorsButtonClick();
  void ClearErrorsButtonClick();
  void DecodeButtonClick();
  void ReceivedCellsToggle();
  void FindEditChange();
  void SaveTextButtonClick();
  void SaveCsvButtonClick();
  void HelpButtonClick();

  // The steps of a trace as the window shows them.
  QString StepsHtml(const TDecodeTrace& trace) const;
  // Words longer than this are shown only as cells, never listed in the steps.
  static constexpr int32_t ListedWordBits = 512;

  Ui::DecodeStepsWnd ui;
  std::vector<uint8_t> Sent;  // the code word of the information word
  std::unique_ptr<TDecodeTrace> Trace;
  // Stands in for the save dialog when set (tests).
  std::function<bool(TFileDialog& dialog)> SaveDialogHook;

protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void ShowCodeWord();
  void FitCells();
  void ShowStructure();
  void MarkErrors();
  void SaveSettings() const;
  QString TraceSection(const TDecodeTrace& trace, int depth) const;
  QString WordHtml(const std::vector<uint8_t>& bits) const;
  QString PowerHtml(const TDecodeTrace& trace, uint32_t value) const;
  QString PolyHtml(const TDecodeTrace& trace, const std::vector<uint32_t>& c) const;
  QString BchSteps(const TDecodeTrace& trace) const;
  QString VoteSteps(const TDecodeTrace& trace) const;
  QString InnerSteps(const TDecodeTrace& trace, int depth) const;
  QString VerdictText(const TDecodeTrace& trace) const;
  QString FieldHtml(TBCHExCode& code) const;
  QString LeadersHtml(const TBCHCode& code) const;
  QString MonomialsHtml(const TRMCode& code) const;
  void SaveMatrices(bool csv);

  std::unique_ptr<TCode> FCode;
};
