#pragma once
// The piece that joins the frame to the remote link: the link as the frame's
// IRemoteLink.
#include "mainwnd/frameseams.h"

class CRemoteLink;

// CRemoteLink as the frame's link to the companion (neither owns the other).
class CRemoteLinkAdapter : public IRemoteLink {
 public:
  explicit CRemoteLinkAdapter(CRemoteLink& link) : m_link(link) {}

  QObject* SignalSource() override;
  BOOL IsPresent() const override;
  void OnActivate(quint32 windowNumber) override;
  void SetActive(bool active) override;
  void NotifyModal(BOOL closed) override;
  void SetMinimized(bool minimized) override;

 private:
  CRemoteLink& m_link;
};
