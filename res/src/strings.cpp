// VLPLAY's string table, by id. Texts are the system's own: keep them exact.
#include "res/resource.h"
#include "res/vlplay_module.h"

namespace vlplay {
// Fills the table it is handed and keeps no state of its own. Module() calls it from the
// initializer of its function-local static, on a newly made platform::Module, so the texts are in
// place before any caller gets the reference. That initializer runs once per process, and later
// calls of Module() return the same object without coming back here. For the same reason nothing
// in this function may call Module(): the static is still being initialized at that point, and
// entering it again is undefined behaviour. Work on the parameter m instead.
void AddStringTable(platform::Module& m) {
  // Several texts have a structure that must survive an edit. IDS_CD_NOT_IN_DRIVE takes its value
  // at %s, while IDS_CONFIRM_DELETE, IDS_INSTALLER_NOT_FOUND and IDS_NOT_INSTALLED_TIP use %1; the
  // marker must suit the way the text is filled in. File filters are label|pattern pairs closed by
  // ||: IDS_FILTER_PROGRAMS holds two pairs, the first with three patterns split by semicolons.
  // IDR_MAINFRAME is read by position, so its six \n separate seven fields and doubled ones mark
  // fields left empty: Vlplay is the third, Vlplay.Document the sixth. IDS_INSTALL_KEY is one
  // space, which trimming would lose.
  m.AddStrings({
      {IDS_OLE_INIT_FAILED, "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
      {IDS_FRAME_CAPTION, "Playmoor"},
      {IDS_CD_NOT_IN_DRIVE, "The '%s' CD is not in the CD-ROM drive. Insert it now and press 'Retry' or select another title."},
      {IDS_DOS_TEMPLATES_MISSING, "Could not start the specified MS-DOS program. The *.PMx files are missing from the 'c:\\velmora' directory."},
      {IDS_DOS_BACKUP_FAILED, "Could not start the specified MS-DOS program. The startup files could not be copied."},
      {IDS_DOS_SCRIPT_FAILED, "Could not start the specified MS-DOS program. The 'pmgm.bat' file could not be created."},
      {IDS_DATABASE_OPEN_FAILED, "Could not open Playmoor database file VLPLAY.MDB"},
      {IDS_BACKDROP_LOAD_FAILED, "Failed to load application backdrop bitmap."},
      {IDS_NEED_TITLE, "You must supply a title for the program."},
      {IDS_NEED_PROGRAM, "You must supply a name and location for the program."},
      {IDS_PICTURE_MISSING, "The specified bitmap/icon file does not exist."},
      {IDS_CONFIRM_DELETE, "Are you sure you want to delete %1?"},
      {IDS_SAVE_FAILED, "Could not save the program information in the database."},
      {IDS_DELETE_FAILED, "Could not delete the specified program from the database."},
      {IDS_SORT_FAILED, "Could not set sort order for the database."},
      {IDS_NEED_AUTOEXEC, "The 'Use default startup files' option has been disabled. You must specify a valid PMA Autoexec file."},
      {IDS_NEED_CONFIG, "The 'Use default startup files' option has been disabled. You must specify a valid PMC Config file."},
      {IDS_NEED_PUBLISHER, "You must supply a 'Publisher' name for the program to make the program entry unique."},
      {IDS_MERGE_INCOMPLETE, "Warning: one or more program entries were not updated in the Playmoor database. (VLMERGE.MDB)"},
      {IDS_INSTALLER_NOT_FOUND, "Could not find the install program: '%1'."},
      {IDS_MERGE_DELETE_FAILED, "Could not delete the 'VLMERGE.MDP' file. The file is probably in use by another application. To fix the problem, restart Windows and run the Playmoor again."},
      {IDS_MERGE_OPEN_FAILED, "Could not open the Playmoor update file. The file is probably corrupt. Do you want to delete the damaged file?\n\n (Hint: to fix the problem answer 'No', restart Windows and run the Playmoor again. If the problem persists, you must delete the file and obtain another Playmoor update.)"},
      {IDS_RUN_INSTALL_WIZARD, "The selected program is not currently installed. Do you want to run the 'Install Wizard'?\n\nIMPORTANT: If you installed the program manually, right click on the program image, select 'Properties - Install' tab and check the 'Installed' option. The program must have been installed in its default location."},
      {IDS_WIZARD_CAPTION, "Game Wizard"},
      {IDS_ALL_PUBLISHERS, "All Titles"},
      // The document template's string: window title, document name, new-file name,
      // file filter, filter extension, registry type id, registry type name.
      {IDR_MAINFRAME, "Velmora Playmoor\n\nVlplay\n\n\nVlplay.Document\nVlplay Document"},
      {IDS_FILTER_PROGRAMS, "Programs|*.exe;*.bat;*.com|All Files|*.*||"},
      {IDS_FILTER_ALL_FILES, "All Files|*.*||"},
      {IDS_FILTER_AUTOEXEC, "Autoexec.bat Template (*.pma)|*.pma||"},
      {IDS_FILTER_CONFIG, "Config.sys Template (*.pmc)|*.pmc||"},
      {IDS_FILTER_TEXT, "Text Files|*.txt|All Files|*.*||"},
      {IDS_FILTER_PICTURE, "Bitmaps/Icons (*.bmp;*.ico)|*.bmp;*.ico||"},
      {IDS_NOT_INSTALLED_TIP, "%1 (Not Installed)"},
      {IDS_UNKNOWN_PUBLISHER, "Unknown"},
      {IDS_VIEW_ALL_KEY, "&S"},
      {IDS_PREV_PAGE_KEY, "&,"},
      {IDS_NEXT_PAGE_KEY, "&."},
      {IDS_GO_BACK_KEY, "&S"},
      {IDS_INSTALL_KEY, " "},
      {IDS_APP_TITLE, "Velmora Playmoor"},
      {IDS_CATALOGUE_DAMAGED, "The Playmoor database file VLPLAY.MDB is damaged. Do you want to go back to the last good copy of it?\n\n(The damaged file is kept as VLPLAY.MDB.DAMAGED. Changes made since the copy was taken are lost. If you answer 'No', Playmoor shows the damaged database but does not save any change to it.)"},
  });
}
}  // namespace vlplay
