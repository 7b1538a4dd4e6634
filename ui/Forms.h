// What the forms share: their font and the look of their group boxes, centring on the desktop,
// where they remember the fields a user set, and the activation given back to the window that
// opened one.
#pragma once

#include <memory>

#include <QFont>
#include <QSettings>
#include <QString>

class QWidget;

// Moves the window so that its frame is centred on the desktop of its screen.
void CentreOnDesktop(QWidget& window);

// The windows' font: 11 pixels high, a sans face with Cyrillic.
QFont FormFont();
// Where windows remember the fields a user set, between openings and between runs: one INI file
// per user.
std::unique_ptr<QSettings> ProgramSettings();
// The program's look of the controls that the forms share (group boxes).
QString FormStyleSheet();

// Gives the activation back to the window that opened a window when the opened one closes, for
// the life of the application object. Some window managers leave no window active after a modal
// window (and before it its own message box) closes, so the user's shortcuts went nowhere until a
// click.
void KeepActivationWithOpeners();
