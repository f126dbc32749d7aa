#pragma once
// What the main frame reaches through interfaces it holds, so that the application
// plugs each piece in: the three catalogue views (made by a factory that hands them
// the frame) and the link to the remote-control companion.
#include <QString>
#include <functional>
#include <memory>

#include "platform/win32.h"
#include "res/resource.h"  // ID_WIZFINISH, the result of a wizard that ended with Finish

class CCommandTable;
class IAppFrame;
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

// Makes the view of one type as a child of parent, showing doc and asking frame (the
// frame that shows it) for what it needs; null when it cannot be made.
using ViewFactory =
    std::function<std::unique_ptr<IFrameView>(QWidget* parent, CVlplayDoc* doc, IAppFrame& frame)>;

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
