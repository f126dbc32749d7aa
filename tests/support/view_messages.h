#pragma once
// The views' message boxes answered without a window; every text shown is kept.
#include <QString>
#include <QStringList>

#include "platform/win32.h"
#include "viewbase/viewmsgbox.h"

namespace vltest {

struct ViewAnswers {
  ViewAnswers() {
    Current() = this;
    vlplay::SetViewMessageFn([](const QString& text, UINT type, bool standard) {
      ViewAnswers* self = Current();
      self->shown << text;
      self->standard << standard;
      return (type & 0xF) == 0x4 ? self->yesNo : IDOK;  // MB_YESNO
    });
  }
  ~ViewAnswers() {
    vlplay::SetViewMessageFn(nullptr);
    Current() = nullptr;
  }
  static ViewAnswers*& Current() {
    static ViewAnswers* current = nullptr;
    return current;
  }
  QStringList shown;
  QList<bool> standard;
  int yesNo = IDNO;
};

}  // namespace vltest
