/*
 * Gives both interfaces' destructors one out-of-line definition, which derived destructors call.
 */
#include "mainwnd/frameseams.h"

IFrameView::~IFrameView() = default;
IRemoteLink::~IRemoteLink() = default;
