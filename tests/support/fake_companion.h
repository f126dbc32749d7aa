#pragma once
// The remote-control companion's stand-in for bus tests: a running object whose
// method 1 (SetKeyTarget) records each key target, its flags and who set it.
#include <QString>
#include <QVariant>
#include <array>
#include <vector>

#include "tessel41/cmdtargetex.h"

class FakeCompanion : public CCmdTargetEx {
 public:
  FakeCompanion() {
    AddDispatchMethod(tessel41::kRemoteSetTargetDispId, QStringLiteral("SetKeyTarget"),
                      [this](const QVariantList& args, QVariant*) -> BOOL {
                        if (args.size() != 5) return FALSE;
                        targets.push_back(args.at(0).toUInt());
                        flags = {args.at(1).toBool(), args.at(2).toBool(), args.at(3).toBool(),
                                 args.at(4).toBool()};
                        caller = CurrentCaller();
                        return TRUE;
                      });
  }
  std::vector<quint32> targets;
  std::array<bool, 4> flags{};
  QString caller;
};
