/*
 * Routes message boxes through a replaceable hook and lets a dialog's accept button fail without
 * leaving the dialog open. The action's exception is stored during the click and rethrown only
 * after exec returns. MessageBox translates the core's text before the hook sees it, so a test
 * gets the same text a real box shows.
 */
#include "ui/MessageBoxes.h"

#include <QAbstractButton>
#include <QDialog>

#include "codes/Messages.h"

namespace {
TMessageBoxFunc MessageBoxHook;
}  // namespace

QMessageBox::StandardButton MessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                                       const QString& message, QMessageBox::StandardButtons buttons) {
  // The core's errors arrive in the program's own language.
  const QString text = QString::fromStdString(TranslateCoreMessage(message.toStdString()));
  if (MessageBoxHook) return MessageBoxHook(owner, icon, caption, text, buttons);
  QMessageBox box(icon, caption, text, buttons, owner);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

TMessageBoxFunc SetMessageBoxHook(TMessageBoxFunc hook) {
  TMessageBoxFunc old = std::move(MessageBoxHook);
  MessageBoxHook = std::move(hook);
  return old;
}

void ConnectAcceptKeepingError(QDialog& dialog, QAbstractButton& button, std::exception_ptr& error,
                               std::function<void()> action) {
  // The lambda keeps references to dialog and error, so both must outlive the connection; the
  // dialog is the connection's context.
  QObject::connect(&button, &QAbstractButton::clicked, &dialog, [&dialog, &error, action = std::move(action)] {
    try {
      action();
    } catch (...) {
      error = std::current_exception();
    }
    dialog.accept();
  });
}

bool ExecRaisingKeptError(QDialog& dialog, const std::exception_ptr& error) {
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // A kept error takes precedence over the accept result.
  if (error) std::rethrow_exception(error);
  return accepted;
}
