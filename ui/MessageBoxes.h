// Message boxes that tests can answer, and the parameter dialogs' accepting, which keeps an error
// to be raised once the dialog has closed.
#pragma once

#include <exception>
#include <functional>

#include <QMessageBox>
#include <QString>

class QAbstractButton;
class QDialog;
class QWidget;

// Localisable texts of the module.
inline constexpr const char* SApplicationError = QT_TRANSLATE_NOOP("MiscUtils", "Application Error");

// A message box owned by the owner window; returns the button pressed. A message of the core is
// shown in the installed language. Tests replace the box through SetMessageBoxHook.
using TMessageBoxFunc = std::function<QMessageBox::StandardButton(
    QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text,
    QMessageBox::StandardButtons buttons)>;
QMessageBox::StandardButton MessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                                       const QString& text,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok);
// Installs a replacement (an empty one restores the real box); returns the previous one.
TMessageBoxFunc SetMessageBoxHook(TMessageBoxFunc hook);

// The parameter dialogs' accept button: it runs the action and closes the dialog as accepted even
// when the action fails; what the action raised is kept in `error`, for ExecRaisingKeptError to
// raise again once the dialog has closed.
void ConnectAcceptKeepingError(QDialog& dialog, QAbstractButton& button, std::exception_ptr& error,
                               std::function<void()> action);
// exec() of the dialog; the kept error, when there is one, is raised after it, otherwise the
// result is whether the dialog was accepted.
bool ExecRaisingKeptError(QDialog& dialog, const std::exception_ptr& error);
