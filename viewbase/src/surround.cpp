/*
 * Asks the main window, by a synchronous custom event, to make way or come back, and hides it when
 * nobody accepts the request.
 */
#include "viewbase/surround.h"

#include <QCoreApplication>
#include <QWidget>

namespace vlplay {

QEvent::Type CSurroundEvent::EventType() {
  static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
  return type;
}

// Qt events start out accepted; clearing that lets PutMainWindowAway tell a handled event from an
// ignored one.
CSurroundEvent::CSurroundEvent(bool alone) : QEvent(EventType()), m_bAlone(alone) { setAccepted(false); }

bool PutMainWindowAway(QWidget* mainWindow) {
  if (!mainWindow) return false;
  CSurroundEvent event(true);
  QCoreApplication::sendEvent(mainWindow, &event);
  if (event.isAccepted()) return true;
  mainWindow->hide();
  return false;
}

void UncoverMainWindow(QWidget* mainWindow) {
  if (!mainWindow) return;
  CSurroundEvent event(false);
  QCoreApplication::sendEvent(mainWindow, &event);
}

}  // namespace vlplay
