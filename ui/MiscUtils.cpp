#include "ui/MiscUtils.h"

#include <chrono>
#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "coding/Channel.h"
#include "codes/Messages.h"
#include "platform/Threads.h"

QString SpeedToText(double speed) {
  return QString::number(static_cast<int64_t>(std::trunc(speed))) + QCoreApplication::translate("MiscUtils", SBytesPerSec);
}

QString SecondsToText(int64_t seconds) { return QString::number(seconds); }

std::string TrFormat(const char* context, const char* text) {
  return QCoreApplication::translate(context, text).toStdString();
}

QString SizeToText(int64_t size) { return QString::number(size) + QCoreApplication::translate("MiscUtils", SBytes); }

namespace {
const QString Slash = QStringLiteral("/");
const QString Marker = QStringLiteral(".../");
const QString RootMarker = QStringLiteral("/.../");
}  // namespace

void CutLeadingDirectory(QString& dir) {
  if (dir == Slash) {
    dir.clear();
    return;
  }
  const bool rooted = dir.startsWith(Slash);
  if (rooted) dir.remove(0, 1);
  if (dir.startsWith(Marker)) dir.remove(0, Marker.size());
  const qsizetype slash = dir.indexOf(Slash);
  if (slash >= 0)
    dir = Marker + dir.mid(slash + 1);
  else
    dir.clear();
  if (rooted) dir.prepend(Slash);
}

QString ShortenPath(const QString& path, const QFontMetrics& metrics, int width) {
  const qsizetype split = path.lastIndexOf(Slash) + 1;
  QString dir = path.left(split);
  const QString name = path.mid(split);
  QString result = path;
  while (!dir.isEmpty() && metrics.horizontalAdvance(result) > width) {
    if (dir == RootMarker)
      dir = Marker;
    else
      CutLeadingDirectory(dir);
    result = dir + name;
  }
  return result;
}

TDateTime MonotonicNow() { return static_cast<double>(MonotonicMilliseconds()) / MSecsPerDay; }

int64_t WholeSecondsBetween(TDateTime a, TDateTime b) {
  return std::llround(std::fabs(a - b) * MSecsPerDay) / 1000;
}

QString LongTimeToText(TDateTime span) {
  const int64_t ms = std::llround(span * MSecsPerDay);
  const int64_t seconds = ms / 1000;
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600 % 24)
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void CentreOnDesktop(QWidget& window) {
  if (const QScreen* desktop = window.screen()) {
    QRect frame = window.frameGeometry();
    frame.moveCenter(desktop->availableGeometry().center());
    window.move(frame.topLeft());
  }
}

std::unique_ptr<QSettings> ProgramSettings() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tessarin"),
                                     QStringLiteral("Tessarin"));
}

QFont FormFont() {
  // The condensed face keeps the Russian captions inside the forms' fixed places; the regular one
  // is up to a tenth wider.
  static const QString family = QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Condensed"))
                                    ? QStringLiteral("DejaVu Sans Condensed")
                                    : QStringLiteral("DejaVu Sans");
  QFont font(family);
  font.setPixelSize(11);
  return font;
}

QString FormStyleSheet() {
  // Group box captions sit on the frame line, the contents' coordinates count from the box's top.
  return QStringLiteral(
      "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px;"
      " top: 0px; padding: 0px 2px; background-color: palette(window); }");
}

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

void BindThreadsToEventLoop() {
  // Called on a worker: the queued call runs on the thread that owns the application object.
  SetWakeMainThread([] {
    QMetaObject::invokeMethod(qApp, [] { CheckSynchronize(); }, Qt::QueuedConnection);
  });
}

void UnbindThreadsFromEventLoop() { SetWakeMainThread({}); }

void ConnectAcceptKeepingError(QDialog& dialog, QAbstractButton& button, std::exception_ptr& error,
                               std::function<void()> action) {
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
  if (error) std::rethrow_exception(error);
  return accepted;
}

namespace {

// The channels' generator, one per thread, seeded from the clock on its first draw.
struct TNoiseGenerator {
  TRandom Random;
  bool Seeded = false;
  void Seed(uint64_t seed) {
    Random.Seed(seed);
    Seeded = true;
  }
};

thread_local TNoiseGenerator NoiseGenerator;

uint64_t ClockSeed() {
  return static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace

void RandomizeNoise() { NoiseGenerator.Seed(ClockSeed()); }

void SeedNoise(uint64_t seed) { NoiseGenerator.Seed(seed); }

uint8_t NoiseByte(uint8_t b, int32_t range) {
  if (range <= 0) return b;
  TNoiseGenerator& generator = NoiseGenerator;
  if (!generator.Seeded) generator.Seed(ClockSeed());
  unsigned flips = 0;
  for (unsigned i = 0; i < 8; ++i)
    if (generator.Random.Below(static_cast<uint64_t>(range)) == 0) flips |= 1u << i;
  return static_cast<uint8_t>(b ^ flips);
}

namespace {

class TActivationKeeper : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type != QEvent::WindowActivate && type != QEvent::Hide) || !watched->isWidgetType())
      return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow())
      return false;
    // The toolkit forgets the active window before a hidden one hears of it, so it is noted here.
    if (type == QEvent::WindowActivate) {
      LastActive = window;
      return false;
    }
    // A window minimised by the user hides spontaneously; that one keeps the window manager's way.
    // Menus, lists and hints are windows too, but they never hold the activation.
    const Qt::WindowType kind = window->windowType();
    if (event->spontaneous() || (kind != Qt::Window && kind != Qt::Dialog) || window->parentWidget() == nullptr)
      return false;
    if (!window->isModal() && window != LastActive)
      return false;
    QWidget* opener = window->parentWidget()->window();
    if (opener->isVisible())
      opener->activateWindow();
    return false;
  }

private:
  QPointer<QWidget> LastActive;
};

}  // namespace

void KeepActivationWithOpeners() {
  // Owned by the application object, so it goes with it.
  qApp->installEventFilter(new TActivationKeeper(qApp));
}
