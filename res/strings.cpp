// VLPLAY's string table, by id. Texts are the system's own: keep them exact.
#include "res/vlplay_module.h"

namespace vlplay {
void AddStringTable(platform::Module& m) {
  m.AddStrings({
      {100, "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
      {57344, "Velmora Playmoor"},
  });
}
}  // namespace vlplay
