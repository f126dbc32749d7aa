#include "catalogue/execitem.h"

#include "res/vlplay_module.h"

CExecItem::CExecItem() : m_Publisher(vlplay::Module().LoadString(141)) {}
