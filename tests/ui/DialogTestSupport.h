// What the tests of the parameter dialogs share: working a modal dialog that a code's Configure
// shows, and checking that a form's captions are not cut off in the form's font.
#pragma once

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "platform/AppFiles.h"
#include "platform/IniFiles.h"

// Writes the default BCH(m, t) code, m = 4 and t = 3, on x^4 + x + 1 into the cache beside the test
// program, so that the dialogs open on the same code whatever field polynomial a construction
// would pick.
inline void PinDefaultBCHExCode() {
  TIniFile cache(AppFilePath("BCH.cache"));
  cache.WriteString("4_3", "G", "10100110111");
  cache.WriteString("4_3", "Alpha", "10");
  cache.WriteString("4_3", "PrimePoly", "10011");
}

// Calls act with the modal dialog of class T as soon as it shows (the caller then runs the code that
// shows it); act closes it. The watch belongs to the application, so one that never sees its
// dialog is freed at the end; a caller that expects no dialog deletes the returned watch.
template <class T>
QPointer<QTimer> WhenModalShows(std::function<void(T&)> act) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(*dialog);
  });
  timer->start();
  return timer;
}

// Every label and button of the form shows its whole text inside its parent, and no two labels of
// one parent overlap. Any window test can call it on a window as created, while its labels still
// show the texts of its form.
inline void VerifyTextsFit(const QWidget& form) {
  // Layouts place their controls when the window shows; a window not shown yet is laid out here,
  // outer layouts first.
  QList<QWidget*> laidOut = form.findChildren<QWidget*>();
  laidOut.prepend(const_cast<QWidget*>(&form));
  for (QWidget* widget : laidOut)
    if (widget->layout() != nullptr)
      widget->layout()->activate();
  for (const QLabel* label : form.findChildren<QLabel*>()) {
    const QString name = label->objectName();
    const QWidget* parent = label->parentWidget();
    // Inside a frame or a margin the text has less room across than the label's own width.
    const QRect room = label->contentsRect().marginsRemoved(QMargins(label->margin(), label->margin(),
                                                                     label->margin(), label->margin()));
    // An access key's ampersand is not drawn.
    QString shown = label->text();
    const qsizetype ampersand = shown.indexOf(QLatin1Char('&'));
    if (label->buddy() != nullptr && ampersand >= 0) shown.remove(ampersand, 1);
    QVERIFY2(room.width() >= label->fontMetrics().horizontalAdvance(shown), qPrintable(name));
    QVERIFY2(label->height() >= label->fontMetrics().height(), qPrintable(name));
    QVERIFY2(parent->rect().contains(label->geometry()), qPrintable(name));
    for (const QLabel* other : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
      if (other != label)
        QVERIFY2(!label->geometry().intersects(other->geometry()), qPrintable(name + " / " + other->objectName()));
  }
  for (const QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
    if (button->text().isEmpty()) continue;
    // A push button keeps a margin of a few pixels on either side of its text, whose access key's
    // ampersand is not drawn.
    QString shown = button->text();
    const qsizetype ampersand = shown.indexOf(QLatin1Char('&'));
    if (ampersand >= 0) shown.remove(ampersand, 1);
    QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(shown) + 8, qPrintable(button->objectName()));
  }
}
