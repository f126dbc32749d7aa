#pragma once
// The optical drives as the UDisks2 service lists them.
#include <QString>
#include <vector>

#include "platform/drivemap.h"

namespace platform {

// Asks UDisks2 on the given bus (empty = the system bus, else an address) for its
// block devices and keeps those of optical drives. False when there is no bus, no
// service, no answer within timeoutMs or an answer that cannot be read: the caller
// then looks at the sysfs tree instead. Never starts the service by activation.
bool QueryUDisksOpticalDrives(const QString& bus, int timeoutMs, std::vector<OpticalDrive>* out);

}  // namespace platform
