/*
 * Lets the first process hold a named object and turns later ones away after passing on the title
 * of the window to raise. In the holder, such a request goes to ActivateWindow, and to the
 * no-window handler if no window matches.
 */
#include "app/instanceguard.h"

#include <QApplication>
#include <QWidget>

#include "platform/instance.h"

CInstanceGuard::CInstanceGuard() = default;
// Defined here, where NamedInstance is a complete type, as the unique_ptr member needs to delete
// it.
CInstanceGuard::~CInstanceGuard() = default;

BOOL CInstanceGuard::Acquire(const QString& windowTitle, const QString& name) {
  if (m_hMapping) return TRUE;
  m_bOtherCopy = FALSE;
  auto object = std::make_unique<platform::NamedInstance>(name);
  switch (object->Acquire()) {
    case platform::NamedInstance::Result::Acquired:
      // The handler captures this, so the guard must stay in place. It reads m_noWindow at each
      // request, which lets SetNoWindowHandler be called after Acquire.
      object->SetRequestHandler([this](const QString& title) {
        if (!ActivateWindow(title) && m_noWindow) m_noWindow(title);
      });
      m_hMapping = std::move(object);
      m_strName = name;
      return TRUE;
    case platform::NamedInstance::Result::AlreadyExists:
      m_bOtherCopy = TRUE;
      platform::NamedInstance::SendRequest(name, windowTitle);
      return FALSE;
    case platform::NamedInstance::Result::Failed:
      break;
  }
  return FALSE;
}

void CInstanceGuard::SetNoWindowHandler(std::function<void(const QString&)> handler) {
  m_noWindow = std::move(handler);
}

bool CInstanceGuard::ActivateWindow(const QString& title) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isWindow() || w->windowTitle() != title) continue;
    // Only the minimised state is undone: a maximised or full-screen window comes
    // back as it was, rather than shrunk to its normal size.
    if (w->isMinimized())
      w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    w->show();
    w->raise();
    w->activateWindow();
    return true;
  }
  return false;
}
