// The forms' file dialogs: their settings as fields, the toolkit's own dialog configured from
// them (in the program's language, with a picture preview or an option check box where asked),
// and the questions a save dialog asks before it replaces or creates a file.
#pragma once

#include <functional>
#include <memory>

#include <QFileDialog>
#include <QString>
#include <QStringList>

// The questions of the save dialogs.
inline constexpr const char* SOverwritePrompt = QT_TRANSLATE_NOOP("TMainWnd", "Файл \"%s\" уже существует.\nЗаменить его?");
inline constexpr const char* SCreatePrompt = QT_TRANSLATE_NOOP("TMainWnd", "Файл \"%s\" не существует.\nСоздать его?");

// The name filters of a filter text of description and pattern pairs separated by "|"; "*.*"
// stands for every file, also those without an extension.
QStringList NameFilters(const QString& filter);

// One of the form's file dialogs: its settings and the name chosen last.
struct TFileDialog {
  enum TKind { Open, Save };

  TKind Kind = Open;
  QString Title;
  QString Filter;      // description|pattern pairs
  QString DefaultExt;  // added to a typed name without extension
  bool ReadOnly = false;         // the dialog changes nothing on disk
  bool FileMustExist = false;
  bool OverwritePrompt = false;  // asks before an existing file is replaced
  bool CreatePrompt = false;     // asks before a missing file is created
  bool PicturePreview = false;   // a preview pane shows the picture under the cursor
  // A check box under the file list when the caption is set; its state before and after.
  QString OptionCaption;
  bool OptionChecked = false;
  QString FileName;
  // Stands in for the real dialog when set (tests): fills FileName and returns whether accepted.
  std::function<bool(TFileDialog& dialog)> OnExecute;

  // Shows the dialog modally; true when the user accepted a file, then named in FileName.
  bool Execute(QWidget* parent);
  // The configured Qt dialog, starting at FileName.
  std::unique_ptr<QFileDialog> CreateDialog(QWidget* parent) const;
};
