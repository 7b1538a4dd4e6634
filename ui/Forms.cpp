#include "ui/Forms.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QPointer>
#include <QScreen>
#include <QWidget>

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
