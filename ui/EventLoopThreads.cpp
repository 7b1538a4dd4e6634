#include "ui/EventLoopThreads.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/Threads.h"

void BindThreadsToEventLoop() {
  // Called on a worker: the queued call runs on the thread that owns the application object.
  SetWakeMainThread([] {
    QMetaObject::invokeMethod(qApp, [] { CheckSynchronize(); }, Qt::QueuedConnection);
  });
}

void UnbindThreadsFromEventLoop() { SetWakeMainThread({}); }
