// Display texts of the windows (sizes, speeds, seconds, file names shortened to a width), the
// elapsed-time arithmetic, the form font, message boxes that tests can answer, the binding of
// the thread layer's synchronous calls to Qt's event loop, the parameter dialogs' accepting, and
// the byte noise of a channel.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include <QFont>
#include <QMessageBox>
#include <QSettings>
#include <QString>

class QAbstractButton;
class QDialog;
class QFontMetrics;
class QWidget;

// Localisable texts of the module.
inline constexpr const char* SBytesPerSec = QT_TRANSLATE_NOOP("MiscUtils", " bytes/sec");
inline constexpr const char* SBytes = QT_TRANSLATE_NOOP("MiscUtils", " bytes");
inline constexpr const char* SApplicationError = QT_TRANSLATE_NOOP("MiscUtils", "Application Error");

// A localisable text of the windows in the installed language, as UTF-8 for a printf-style format.
std::string TrFormat(const char* context, const char* text);

// The number truncated toward zero, followed by " bytes/sec".
QString SpeedToText(double speed);
// The number in decimal, nothing else.
QString SecondsToText(int64_t seconds);
// The number followed by " bytes".
QString SizeToText(int64_t size);

// One shortening step of a directory text ending in "/": its leading directory becomes ".../"
// (an earlier ".../" is replaced, not repeated); a lone "/" or a last directory goes entirely.
void CutLeadingDirectory(QString& dir);
// The path with leading directories replaced by ".../" until it fits the width in pixels in the
// given font; the bare file name is the shortest result, even when it is still too wide.
QString ShortenPath(const QString& path, const QFontMetrics& metrics, int width);

// Points in time are days as floating-point numbers, as a time of day is.
using TDateTime = double;
inline constexpr double MSecsPerDay = 86'400'000.0;
// A monotonic clock in days; it stands in for the time of day, so a run crossing midnight still
// shows the right elapsed time.
TDateTime MonotonicNow();
// The absolute difference in whole seconds, truncated toward zero (after rounding to the
// milliseconds that the clock resolves, so 2 s never comes out as 1.999... s).
int64_t WholeSecondsBetween(TDateTime a, TDateTime b);
// A time span in the long time format "H:mm:ss" (hours of the day, as a time of day shows them).
QString LongTimeToText(TDateTime span);

// Moves the window so that its frame is centred on the desktop of its screen.
void CentreOnDesktop(QWidget& window);

// The windows' font: 11 pixels high, a sans face with Cyrillic.
QFont FormFont();
// Where windows remember the fields a user set, between openings and between runs: one INI file
// per user.
std::unique_ptr<QSettings> ProgramSettings();
// The program's look of the controls that the forms share (group boxes).
QString FormStyleSheet();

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

// Makes the Qt event loop serve the workers' synchronous calls, also inside modal loops; the
// unbinding must come before the application object goes.
void BindThreadsToEventLoop();
void UnbindThreadsFromEventLoop();

// The noise of a binary symmetric channel, one byte at a time. Each thread draws from a generator of
// its own (xoshiro256**), seeded from the clock on its first draw.
// Seeds the calling thread's generator from the clock.
void RandomizeNoise();
// Seeds the calling thread's generator with a fixed value, for a repeatable sequence.
void SeedNoise(uint64_t seed);
// For bit i = 0 … 7 in turn, a uniform draw in 0 … range − 1; the bit flips when the draw is 0,
// so with probability 1/range. Range 0 (or less) returns the byte unchanged.
uint8_t NoiseByte(uint8_t b, int32_t range);

// Gives the activation back to the window that opened a window when the opened one closes, for
// the life of the application object. Some window managers leave no window active after a modal
// window (and before it its own message box) closes, so the user's shortcuts went nowhere until a
// click.
void KeepActivationWithOpeners();
