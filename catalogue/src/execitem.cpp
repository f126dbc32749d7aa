/*
 * Starts an item with a resource string as publisher and two flags set.
 */
#include "catalogue/execitem.h"

#include "res/vlplay_module.h"

CExecItem::CExecItem() {
  m_Publisher = vlplay::Module().LoadString(141);
  m_CD_Autodetect = TRUE;
  m_Default_Start = TRUE;
}
