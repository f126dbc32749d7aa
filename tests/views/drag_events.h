#pragma once
// Drag and drop by real events: the enter, move and drop events a drag over a widget
// brings, each sent to the widget, with what it answered.
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace vwtest {

struct DropAnswer {
  bool enterAccepted = false;
  Qt::DropAction enterAction = Qt::IgnoreAction;
  bool moveAccepted = false;
  Qt::DropAction moveAction = Qt::IgnoreAction;
  bool dropAccepted = false;
  Qt::DropAction dropAction = Qt::IgnoreAction;
};

// Enter and move at `at`; the drop only when the move was accepted (as a real drag
// delivers it), unless `dropAnyway`.
inline DropAnswer DragAndDrop(QWidget* target, QPoint at, const QMimeData* data,
                              Qt::DropActions offered, bool dropAnyway = false) {
  DropAnswer a;
  QDragEnterEvent enter(at, offered, data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(target, &enter);
  a.enterAccepted = enter.isAccepted();
  a.enterAction = enter.dropAction();
  QDragMoveEvent move(at, offered, data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(target, &move);
  a.moveAccepted = move.isAccepted();
  a.moveAction = move.dropAction();
  if (!a.moveAccepted && !dropAnyway) return a;
  QDropEvent drop(at, offered, data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(target, &drop);
  a.dropAccepted = drop.isAccepted();
  a.dropAction = drop.dropAction();
  return a;
}

}  // namespace vwtest
