#pragma once
// What the main frame reaches through interfaces it holds, so that each piece can be
// plugged in by the application once it exists: the three catalogue views, the
// dialogs and the launcher, and the link to the remote-control companion. Every
// default says plainly that the feature is not available yet and never reports
// success.
#include <QString>
#include <functional>
#include <memory>

#include "platform/win32.h"
#include "res/resource.h"  // ID_WIZFINISH, the result of a wizard that ended with Finish

class CCommandTable;
class CExecItem;
class CVlplayDoc;
class QObject;
class QWidget;

namespace platform {
class CView;
}

// Control id of the view that the frame shows (the first pane).
inline constexpr int AFX_IDW_PANE_FIRST = 0xE900;

// What the frame asks of a view it shows. The view's window belongs to the frame's
// window tree; this object only speaks for it and never outlives it.
class IFrameView {
 public:
  IFrameView() = default;
  virtual ~IFrameView();
  IFrameView(const IFrameView&) = delete;
  IFrameView& operator=(const IFrameView&) = delete;

  virtual QWidget* Window() const = 0;
  // The view as the document knows it (sender of the switch hint); null when it is
  // not one of the document's views.
  virtual platform::CView* DocumentView() const { return nullptr; }
  // The view's commands, asked before the frame's: among them 300 next page and 301
  // previous page, whose enable queries decide the bar's page buttons.
  virtual const CCommandTable* Commands() const { return nullptr; }
  // A character from the keyboard or the remote control.
  virtual void HandleChar(QChar ch) {}
  // TRUE: stop reacting to the mouse; FALSE: react again.
  virtual void OnRemoteVisible(BOOL blocked) {}
};

// Makes the view of one type as a child of parent.
using ViewFactory = std::function<std::unique_ptr<IFrameView>(QWidget* parent, CVlplayDoc* doc)>;

// The view a frame shows for a type that has no factory: a notice that says which
// view is not available yet.
std::unique_ptr<IFrameView> MakeUnavailableView(int viewType, QWidget* parent);
// The text of that notice.
QString UnavailableViewText(int viewType);

// The dialogs and the launcher that the frame and the views start. The base shows
// "<feature> is not available yet." in the product message box and returns a
// cancel result.
class CFrameFeatures {
 public:
  CFrameFeatures() = default;
  virtual ~CFrameFeatures();
  CFrameFeatures(const CFrameFeatures&) = delete;
  CFrameFeatures& operator=(const CFrameFeatures&) = delete;

  // The install wizard on entry (fresh defaults), preset with preset when not null;
  // ID_WIZFINISH when it ended with Finish. Base: IDCANCEL.
  virtual int RunInstallWizard(CVlplayDoc* doc, QWidget* parent, CExecItem& entry,
                               const CExecItem* preset);
  // Starts a catalogue entry (installed check, CD check, start); TRUE when it was
  // started. Base: FALSE.
  virtual BOOL RunProgram(CVlplayDoc* doc, QWidget* parent, const CExecItem& item);
  // The Program Properties dialog on item; IDOK when the user confirmed. Base: IDCANCEL.
  virtual int EditProgramProperties(CVlplayDoc* doc, QWidget* parent, CExecItem& item);
  // The Category dialog on title; IDOK when the user confirmed. Base: IDCANCEL.
  virtual int EditCategoryName(QWidget* parent, QString& title);

  // "<feature> is not available yet." in the product message box.
  static void ShowNotAvailable(const QString& feature);
};

// The frame's side of the link to the remote-control companion. The link's signal
// source emits charReceived(QChar), remoteVisibleChanged(bool) and
// shutdownRequested(); the frame tells it when it is activated or deactivated and
// when a launcher dialog opens or closes.
class IRemoteLink {
 public:
  IRemoteLink() = default;
  virtual ~IRemoteLink();
  IRemoteLink(const IRemoteLink&) = delete;
  IRemoteLink& operator=(const IRemoteLink&) = delete;

  virtual QObject* SignalSource() = 0;
  // Whether the companion's object is attached.
  virtual BOOL IsPresent() const = 0;
  // The frame was activated: make it the target of the remote's keys.
  virtual void OnActivate(quint32 windowNumber) = 0;
  virtual void SetActive(bool active) = 0;
  virtual void NotifyModal(BOOL closed) = 0;
  // The frame was minimized (a started program runs) or shown again.
  virtual void SetMinimized(bool minimized) {}
};
