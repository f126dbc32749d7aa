/*
 * Passes the frame's remote calls on to the link it wraps, holding no state of its own.
 */
#include "mainwnd/framelinks.h"

#include "mainwnd/remotelink.h"

QObject* CRemoteLinkAdapter::SignalSource() { return &m_link; }
BOOL CRemoteLinkAdapter::IsPresent() const { return m_link.IsRemotePresent(); }
void CRemoteLinkAdapter::OnActivate(quint32 windowNumber) { m_link.OnActivate(windowNumber); }
// Activation is dropped here: OnActivate marks the link active, as that needs the window number.
void CRemoteLinkAdapter::SetActive(bool active) {
  if (!active) m_link.OnDeactivate();
}
void CRemoteLinkAdapter::NotifyModal(BOOL closed) { m_link.NotifyModal(closed); }
void CRemoteLinkAdapter::SetMinimized(bool minimized) { m_link.SetFrameMinimized(minimized ? TRUE : FALSE); }
