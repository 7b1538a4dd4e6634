/*
 * Builds the toolkit's non-native file dialog from a TFileDialog's settings and reads the chosen
 * name back. NameFilters turns the description|pattern text into Qt name filters. CreateDialog
 * configures a TPromptingFileDialog with them, plus the accept and file modes, an optional picture
 * preview and an optional check box. Execute runs it modally, or calls OnExecute instead, and
 * copies the first selected file and the box's state back into the fields. The replace and create
 * questions come from the dialog subclass, so Qt's own overwrite confirmation is turned off.
 */
#include "ui/FileDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>

#include "platform/SysUtils.h"
#include "ui/DisplayTexts.h"
#include "ui/MessageBoxes.h"
#include "ui/PicturePreview.h"

// "Pictures (*.png;*.bmp)|*.png;*.bmp|All files|*.*" gives "Pictures (*.png *.bmp)" and "All files
// (*)"; a final description without patterns is dropped.
QStringList NameFilters(const QString& filter) {
  QStringList result;
  const QStringList parts = filter.split(QLatin1Char('|'));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    QString patterns = parts[i + 1];
    // A description that already names its patterns keeps them as the user sees them.
    const QString shown = QStringLiteral("(") + patterns + QStringLiteral(")");
    if (description.endsWith(shown)) description.chop(shown.size());
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
    result << description.trimmed() + QStringLiteral(" (") + patterns + QStringLiteral(")");
  }
  return result;
}

namespace {

// The toolkit's dialog with the two questions a save dialog may ask before it accepts a name.
class TPromptingFileDialog : public QFileDialog {
public:
  TPromptingFileDialog(QWidget* parent, bool overwritePrompt, bool createPrompt)
      : QFileDialog(parent), FOverwritePrompt(overwritePrompt), FCreatePrompt(createPrompt) {}

  void accept() override {
    const QString name = selectedFiles().value(0);
    const QFileInfo info(name);
    // The questions apply only to saving a file name; directories and empty names pass straight
    // on.
    if (acceptMode() == AcceptSave && !name.isEmpty() && !info.isDir()) {
      const QByteArray shown = QDir::toNativeSeparators(name).toUtf8();
      if (info.exists() && FOverwritePrompt &&
          !Ask(QMessageBox::Warning, Format(TrFormat("TMainWnd", SOverwritePrompt).c_str(), shown.constData())))
        return;
      if (!info.exists() && FCreatePrompt &&
          !Ask(QMessageBox::Question, Format(TrFormat("TMainWnd", SCreatePrompt).c_str(), shown.constData())))
        return;
    }
    QFileDialog::accept();
  }

private:
  bool Ask(QMessageBox::Icon icon, const std::string& text) {
    return MessageBox(this, icon, windowTitle(), QString::fromStdString(text),
                      QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  }

  bool FOverwritePrompt, FCreatePrompt;
};

}  // namespace

std::unique_ptr<QFileDialog> TFileDialog::CreateDialog(QWidget* parent) const {
  auto dialog = std::make_unique<TPromptingFileDialog>(parent, OverwritePrompt, CreatePrompt);
  // The accept override and the added check box work only with the toolkit's widget dialog.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setWindowTitle(Title);
  dialog->setAcceptMode(Kind == Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // The questions are asked by the dialog above, in the program's language.
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  dialog->setOption(QFileDialog::ReadOnly, ReadOnly);
  if (!Filter.isEmpty()) dialog->setNameFilters(NameFilters(Filter));
  dialog->setDefaultSuffix(DefaultExt);
  if (!FileName.isEmpty()) dialog->selectFile(FileName);
  if (PicturePreview) TPicturePreview::AttachTo(*dialog);
  if (!OptionCaption.isEmpty()) {
    // Owned by the dialog and freed with it; its object name is how Execute finds it again.
    auto* option = new QCheckBox(OptionCaption, dialog.get());
    option->setObjectName(QStringLiteral("OptionCheckBox"));
    option->setChecked(OptionChecked);
    auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
    // Placed on a new row under the existing ones, spanning every column.
    if (grid != nullptr)
      grid->addWidget(option, grid->rowCount(), 0, 1, grid->columnCount());
    else
      dialog->layout()->addWidget(option);
  }
  return dialog;
}

bool TFileDialog::Execute(QWidget* parent) {
  // When set, the hook replaces the dialog completely and its answer is returned unchanged.
  if (OnExecute) return OnExecute(*this);
  const std::unique_ptr<QFileDialog> dialog = CreateDialog(parent);
  if (dialog->exec() != QDialog::Accepted) return false;
  const QStringList files = dialog->selectedFiles();
  if (files.isEmpty()) return false;
  FileName = files.first();
  // The option's state is read back only after the user accepted.
  if (const auto* option = dialog->findChild<QCheckBox*>(QStringLiteral("OptionCheckBox"))) OptionChecked = option->isChecked();
  return true;
}
