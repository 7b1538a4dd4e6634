// The parameter dialog of the interleaved code: the inner code chosen from the registry (with its
// own dialog one button away), the depth stepped by arrows within what the inner code's length
// allows, and what the pair makes: n, k, t and the longest burst of errors it always corrects.
// Everything is tried on a working copy; only accepting touches the code.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QDialog>
#include <QString>

#include "coding/Code.h"
#include "ui/UpDown.h"
#include "ui_InterleaveConfigFrm.h"

class QIntValidator;
class TInterleavedCode;

// Localisable texts of the module.
inline constexpr const char* SInterleaveDepthRange = QT_TRANSLATE_NOOP("TInterleaveConfigForm", "от 1 до %d");
inline constexpr const char* SInterleaveBadDepth = QT_TRANSLATE_NOOP("TInterleaveConfigForm", "Глубина перемежения должна быть целым числом от 1 до %d");
inline constexpr const char* SInterleaveProduct = "%lld = %d × %d";
inline constexpr const char* SInterleaveBurst = QT_TRANSLATE_NOOP("TInterleaveConfigForm", "Исправляет любой пакет ошибок до %lld %s (до %lld %s)");
inline constexpr const char* SInterleaveShortBurst = QT_TRANSLATE_NOOP("TInterleaveConfigForm", "Исправляет любой пакет ошибок до %lld %s (меньше байта)");
inline constexpr const char* SInterleaveNoBurst = QT_TRANSLATE_NOOP("TInterleaveConfigForm", "Не исправляет ошибок: у внутреннего кода t = 0");

// The burst line for a burst of `bits` bits and the whole bytes it holds, the nouns in the form
// that "до" asks of each number.
QString BurstToText(int64_t bits);
// The largest depth whose code stays within the program's word length for this inner length.
int32_t MaxDepthFor(int64_t innerLength);

class TInterleaveConfigForm : public QDialog {
  Q_OBJECT

public:
  explicit TInterleaveConfigForm(QWidget* parent = nullptr);
  ~TInterleaveConfigForm() override;

  // Shows the dialog for the code modally; true when the user accepted and the code took the new
  // inner code and depth.
  static bool Execute(TInterleavedCode& code, QWidget* parent);

  void SetCode(TInterleavedCode* code);
  void InnerComboBoxSelect();
  void InnerParamsButtonClick();
  void DepthUpDownChangingEx(TUpDownControl& sender, bool& allowChange, int newValue, TUpDownDirection direction);
  void DepthEditEdited();
  // Applies the choice to the code; on an error it says why and the dialog stays open.
  void OkButtonClick();
  void FormClose();

  // The inner code and depth that accepting would give (owned by the dialog).
  TInterleavedCode& Working() const { return *FWorking; }

  Ui::InterleaveConfigForm ui;
  TInterleavedCode* CurrentCode = nullptr;

protected:
  void done(int result) override;

private:
  // Puts the inner code into the working copy at the depth, brought into the range that the
  // inner code's length allows.
  void AdoptInner(std::unique_ptr<TCode> inner, int32_t depth);
  // The depth's range, its arrows and edit, the button and the figures from the working copy.
  void ShowWorking();
  // n, k, t and the burst line of the working copy.
  void UpdateInfo();
  // A text in the depth's edit that is no depth the inner code allows: no figures, the range.
  void ShowBadDepth();
  // The depth typed or stepped, when it is one the inner code allows.
  bool ShownDepth(int32_t& depth) const;
  // The depth to keep when the inner code changes: the number in the edit, even beyond the present
  // inner code's range (the next one may allow it), else the working copy's depth.
  int32_t WantedDepth() const;
  void ShowError(const QString& text);
  void PlaceControls();

  // The listed classes, in the order of the list.
  std::vector<TCodeClass> FClasses;
  QIntValidator* FDepthValidator;
  std::unique_ptr<TInterleavedCode> FWorking;
  // An inner code the user left for another entry of the list, per entry, so that coming back
  // finds it as it was configured.
  std::vector<std::unique_ptr<TCode>> FLeft;
  int FShownIndex = -1;
};

// Makes Configure of TInterleavedCode show the dialog, modal over the window whose handle it is given.
void InstallInterleaveConfigDialog();
