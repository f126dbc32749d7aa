#pragma once
// A window that stands alone on the screen for a while (the install wizard) puts the
// main window away. In the television mode the main window stays on the screen as
// the dark surround, its bars and view covered, so that the window stands in the
// middle of it at the program's scale as every dialog does; otherwise it is hidden.
#include <QEvent>

class QWidget;

namespace vlplay {

// What the main window is asked: to be the surround alone (alone = true) or to show
// its bars and view again. It accepts the event when it takes the request.
class CSurroundEvent : public QEvent {
 public:
  static QEvent::Type EventType();
  explicit CSurroundEvent(bool alone);
  bool Alone() const { return m_bAlone; }

 private:
  bool m_bAlone;
};

// Puts mainWindow away: TRUE when it stays as the surround, FALSE when it was hidden.
bool PutMainWindowAway(QWidget* mainWindow);
// Shows the bars and view of a main window that stayed as the surround.
void UncoverMainWindow(QWidget* mainWindow);

}  // namespace vlplay
