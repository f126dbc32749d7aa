/*
 * Holds one unowned pointer to the session starter in use and falls back to a static base object
 * that refuses to start.
 */
#include "core/dossession.h"

#include "res/resource.h"

namespace {
IDosSession* g_current = nullptr;
}

IDosSession::~IDosSession() {
  // Destroying the current starter leaves no dangling pointer behind.
  if (g_current == this) g_current = nullptr;
}

IDosSession::Result IDosSession::CanStart() { return Result{true, 0}; }

IDosSession::Result IDosSession::Start(const Request&) {
  return Result{false, IDS_DOS_MODE_UNAVAILABLE};
}

IDosSession& IDosSession::Current() {
  static IDosSession base;
  return g_current ? *g_current : base;
}

void IDosSession::SetCurrent(IDosSession* session) { g_current = session; }
