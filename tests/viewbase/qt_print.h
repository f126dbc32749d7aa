#pragma once
// Readable Qt values in test failure messages.
#include <QColor>
#include <ostream>

#include "support/qstring_print.h"

inline void PrintTo(const QColor& c, std::ostream* os) { *os << c.name(QColor::HexArgb).toStdString(); }
