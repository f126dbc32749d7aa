// VLPLAY's string table, by id. Texts are the system's own: keep them exact.
#include "res/vlplay_module.h"

namespace vlplay {
void AddStringTable(platform::Module& m) {
  m.AddStrings({
      {100, "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
      {117, "Could not set sort order for the database."},
      {121, "Warning: one or more program entries were not updated in the Playmoor database. (VLMERGE.MDB)"},
      {123, "Could not delete the 'VLMERGE.MDP' file. The file is probably in use by another application. To fix the problem, restart Windows and run the Playmoor again."},
      {124, "Could not open the Playmoor update file. The file is probably corrupt. Do you want to delete the damaged file?\n\n (Hint: to fix the problem answer 'No', restart Windows and run the Playmoor again. If the problem persists, you must delete the file and obtain another Playmoor update.)"},
      {141, "Unknown"},
      {161, "The Playmoor database file VLPLAY.MDB is damaged. Do you want to go back to the last good copy of it?\n\n(The damaged file is kept as VLPLAY.MDB.DAMAGED. Changes made since the copy was taken are lost. If you answer 'No', Playmoor shows the damaged database but does not save any change to it.)"},
      {57344, "Velmora Playmoor"},
  });
}
}  // namespace vlplay
