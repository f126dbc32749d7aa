#include "viewbase/appframe.h"

IAppFrame::~IAppFrame() = default;
