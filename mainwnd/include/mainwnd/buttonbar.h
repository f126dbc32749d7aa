#pragma once
// CButtonBar: the frame's bottom bar: a tiled texture and four slots for large
// on-screen buttons (0 left: previous page, 1 left of centre, 2 right of centre,
// 3 right: next page). A button runs its command through the frame's route and
// takes its enabled state from it.
#include <QPointer>
#include <QWidget>

#include "platform/win32.h"
#include "tessel41/dib.h"

#include "viewbase/dibbutton.h"
class CCommandRoute;
class QPaintEvent;
class QResizeEvent;

class CButtonBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kControlId = 1001;
  static constexpr int kSlots = 4;

  explicit CButtonBar(CCommandRoute* route);
  ~CButtonBar() override;

  // Loads the texture (FALSE when it does not load) and places the bar in parent.
  BOOL Create(QWidget* parent, UINT templateId);
  // Puts a new, hidden button for the command into the slot, in the place of the
  // old one; nothing when the slot already holds this command. A button that cannot
  // be made leaves the slot empty. The old button goes away once the event that
  // replaced it is over (it may be the very button that was clicked).
  void SetButton(int slot, UINT command, UINT captionId, UINT normal, UINT pressed,
                 UINT focused, UINT disabled);
  // Shows or hides the slot's button; nothing for an empty slot.
  void ShowButton(int slot, BOOL show);
  // Whether the slot holds a button and its command is enabled now.
  BOOL IsButtonEnabled(int slot) const;

  CDIBButton* GetButton(int slot) const;
  // The command of the slot's button; 0 for an empty slot.
  UINT GetCommand(int slot) const;  // for tests
  int BarHeight() const { return m_background.GetHeight(); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceButtons();

  CCommandRoute* m_pRoute;
  CDIB m_background;
  QPointer<CDIBButton> m_pButtons[kSlots];
  UINT m_commands[kSlots] = {0, 0, 0, 0};
};
