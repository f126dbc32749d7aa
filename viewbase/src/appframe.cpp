/*
 * Asks a widget's nearest enclosing frame whether the remote is present.
 */
#include "viewbase/appframe.h"

#include <QWidget>

IAppFrame::~IAppFrame() = default;

BOOL RemotePresentFor(const QWidget* w) {
  // Starts at w itself; null gives FALSE.
  for (; w; w = w->parentWidget())
    if (const auto* frame = dynamic_cast<const IAppFrame*>(w)) return frame->IsRemotePresent() ? TRUE : FALSE;
  return FALSE;
}
