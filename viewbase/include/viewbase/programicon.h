#pragma once
// The icon the views show for a program of the current category.
#include <QIcon>

class CVlplayDoc;

// The icon made of the document's icon bytes for the program at index; the
// application's window icon when those do not make an image.
QIcon LoadProgramIcon(CVlplayDoc& doc, int index);
