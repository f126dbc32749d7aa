#pragma once
// The program's resource ids: strings, dialogs, bitmaps, icons, the cursor, menus,
// controls, commands, view-update hints and private window messages. Typed
// constants rather than macros, so that a class may keep a member of the same name
// (a dialog's own IDD, say) without the preprocessor rewriting it.
//
// Control ids repeat across dialogs, as they do in any resource header: each name
// says which dialog it belongs to where the number alone would not.
#include "platform/win32.h"

// ---------------------------------------------------------------------------------
// String table (res/src/strings.cpp holds the texts)

inline constexpr UINT IDS_OLE_INIT_FAILED = 100;
inline constexpr UINT IDS_FRAME_CAPTION = 101;          // "Playmoor"
inline constexpr UINT IDS_CD_NOT_IN_DRIVE = 102;        // %s: the CD title
inline constexpr UINT IDS_DOS_TEMPLATES_MISSING = 105;
inline constexpr UINT IDS_DOS_BACKUP_FAILED = 106;
inline constexpr UINT IDS_DOS_SCRIPT_FAILED = 107;
// The restart into MS-DOS mode was refused (no session program, no DOSBox).
inline constexpr UINT IDS_DOS_MODE_UNAVAILABLE = 103;
// The MS-DOS session refused: no DOSBox, a session still running, or it did not start.
inline constexpr UINT IDS_DOS_NO_DOSBOX = 167;
inline constexpr UINT IDS_DOS_SESSION_RUNNING = 168;
inline constexpr UINT IDS_DOS_SESSION_FAILED = 169;
// The MS-DOS program's path holds a space, which no MS-DOS name can.
inline constexpr UINT IDS_DOS_PATH_HAS_SPACE = 172;
// A Windows program did not start: %1 the command text, %2 one of the reasons below.
inline constexpr UINT IDS_PROGRAM_START_FAILED = 104;
inline constexpr UINT IDS_START_FILE_NOT_FOUND = 162;
inline constexpr UINT IDS_START_PATH_NOT_FOUND = 163;
inline constexpr UINT IDS_START_ACCESS_DENIED = 164;
inline constexpr UINT IDS_START_NO_RUNNER = 165;
inline constexpr UINT IDS_START_NOT_A_PROGRAM = 170;
inline constexpr UINT IDS_START_OTHER_ERROR = 166;     // %1: the error number
// Wine's prefix (%1: its folder) could not be made for a Windows program.
inline constexpr UINT IDS_START_NO_WINE_PREFIX = 175;
// The window shown while Wine's prefix is made, before the first Windows program.
inline constexpr UINT IDS_PREPARING_WINE = 176;
// A title's disc image cannot be used (%1: the image, %2: one of the reasons below).
inline constexpr UINT IDS_DISC_IMAGE_FAILED = 180;
inline constexpr UINT IDS_IMAGE_MISSING = 181;          // %1: the file not found
inline constexpr UINT IDS_IMAGE_UNREADABLE = 182;       // %1: the file
inline constexpr UINT IDS_IMAGE_NOT_AN_IMAGE = 183;
inline constexpr UINT IDS_IMAGE_TRUNCATED = 184;
inline constexpr UINT IDS_IMAGE_NO_FUSE = 185;
inline constexpr UINT IDS_IMAGE_MOUNT_FAILED = 187;
// The CD Check page's disc image field and its file chooser's filter.
inline constexpr UINT IDS_FILTER_DISC_IMAGES = 188;
// The Picture page's file chooser offers these after the bitmaps and icons.
inline constexpr UINT IDS_FILTER_MORE_PICTURES = 189;
// A Linux program's command line leaves a quotation mark open.
inline constexpr UINT IDS_START_BAD_COMMAND_LINE = 190;
// The import of the desktop's games: the question (%1 the category), what it added
// (%1 how many, %2 the category), that there was nothing new, and that some entries
// could not be filed (%1 how many).
inline constexpr UINT IDS_IMPORT_DESKTOP_ASK = 191;
inline constexpr UINT IDS_IMPORT_DESKTOP_DONE = 192;
inline constexpr UINT IDS_IMPORT_DESKTOP_NONE = 193;
inline constexpr UINT IDS_IMPORT_DESKTOP_FAILED = 194;
inline constexpr UINT IDS_DATABASE_OPEN_FAILED = 109;
inline constexpr UINT IDS_BACKDROP_LOAD_FAILED = 110;
inline constexpr UINT IDS_NEED_TITLE = 111;
inline constexpr UINT IDS_NEED_PROGRAM = 112;
inline constexpr UINT IDS_PICTURE_MISSING = 113;
inline constexpr UINT IDS_CONFIRM_DELETE = 114;         // %1: the program's title
inline constexpr UINT IDS_SAVE_FAILED = 115;
inline constexpr UINT IDS_DELETE_FAILED = 116;
inline constexpr UINT IDS_SORT_FAILED = 117;
// The catalogue is damaged: go back to the newest good copy?
inline constexpr UINT IDS_CATALOGUE_DAMAGED = 161;
// A change to the catalogue found no room on the disk (shown before 115 or 116).
inline constexpr UINT IDS_CATALOGUE_DISK_FULL = 174;
inline constexpr UINT IDS_NEED_AUTOEXEC = 118;
inline constexpr UINT IDS_NEED_CONFIG = 119;
inline constexpr UINT IDS_NEED_PUBLISHER = 120;
inline constexpr UINT IDS_MERGE_INCOMPLETE = 121;
inline constexpr UINT IDS_INSTALLER_NOT_FOUND = 122;    // %1: the path without drive
// An install program ended and the title's program is not there: %1 the title, %2
// the program file.
inline constexpr UINT IDS_INSTALL_NOT_FINISHED = 171;
inline constexpr UINT IDS_MERGE_DELETE_FAILED = 123;
inline constexpr UINT IDS_MERGE_OPEN_FAILED = 124;
inline constexpr UINT IDS_RUN_INSTALL_WIZARD = 125;
inline constexpr UINT IDS_WIZARD_CAPTION = 126;         // "Game Wizard"
inline constexpr UINT IDS_ALL_PUBLISHERS = 127;         // "All Titles"
inline constexpr UINT IDS_FILTER_PROGRAMS = 129;        // file-dialog filters
inline constexpr UINT IDS_FILTER_ALL_FILES = 131;
inline constexpr UINT IDS_FILTER_AUTOEXEC = 132;
inline constexpr UINT IDS_FILTER_CONFIG = 133;
inline constexpr UINT IDS_FILTER_TEXT = 134;
inline constexpr UINT IDS_FILTER_PICTURE = 135;
inline constexpr UINT IDS_NOT_INSTALLED_TIP = 140;      // %1: the program's title
inline constexpr UINT IDS_UNKNOWN_PUBLISHER = 141;      // "Unknown"
inline constexpr UINT IDS_VIEW_ALL_KEY = 150;           // button-bar captions: the "&"
inline constexpr UINT IDS_PREV_PAGE_KEY = 151;          // makes the remote's key the
inline constexpr UINT IDS_NEXT_PAGE_KEY = 152;          // button's mnemonic
inline constexpr UINT IDS_GO_BACK_KEY = 154;
inline constexpr UINT IDS_INSTALL_KEY = 155;
inline constexpr UINT IDS_APP_TITLE = 57344;            // "Velmora Playmoor"

// ---------------------------------------------------------------------------------
// The document template: its document string (in the string table) and the
// application icon share this id.

inline constexpr UINT IDR_MAINFRAME = 128;

// ---------------------------------------------------------------------------------
// Dialog templates

inline constexpr UINT IDD_DIALOG_BAR = 109;             // empty template of both bars
inline constexpr UINT IDD_INCORRECT_CD = 186;
inline constexpr UINT IDD_START_DOS = 209;
inline constexpr UINT IDD_GENERAL_PAGE = 252;
inline constexpr UINT IDD_PICTURE_PAGE = 253;
inline constexpr UINT IDD_RUN_MODE_PAGE = 254;
inline constexpr UINT IDD_PROGRAM_PROPERTIES = 255;
inline constexpr UINT IDD_CD_CHECK_PAGE = 256;
inline constexpr UINT IDD_WIZARD_INTRO = 259;
inline constexpr UINT IDD_WIZARD_NAME = 260;
inline constexpr UINT IDD_WIZARD_RUN = 261;
inline constexpr UINT IDD_WIZARD_INFO = 264;
inline constexpr UINT IDD_INSTALL_PAGE = 266;
inline constexpr UINT IDD_WIZARD_CATEGORY = 267;
inline constexpr UINT IDD_UPDATE_PROGRESS = 270;
inline constexpr UINT IDD_CATEGORY = 272;
inline constexpr UINT IDD_DISC_IMAGE_CHOOSER = 276;  // the CD dialog's list of disc images

// ---------------------------------------------------------------------------------
// Bitmaps (8 bits per pixel, the product palette)

inline constexpr UINT IDB_TITLE_BAR = 131;              // 632 x 43, tiled
inline constexpr UINT IDB_PANEL = 132;                  // 148 x 280, panel background
inline constexpr UINT IDB_LOGO = 133;
inline constexpr UINT IDB_NEXT_PAGE = 156;
inline constexpr UINT IDB_PREV_PAGE = 157;
inline constexpr UINT IDB_NEXT_PAGE_DOWN = 158;
inline constexpr UINT IDB_PREV_PAGE_DOWN = 159;
inline constexpr UINT IDB_KEY_RED = 178;                // 18 x 18 key discs
inline constexpr UINT IDB_KEY_BLUE = 179;
inline constexpr UINT IDB_KEY_GREEN = 180;
inline constexpr UINT IDB_KEY_YELLOW = 181;
inline constexpr UINT IDB_NEXT_PAGE_DISABLED = 204;
inline constexpr UINT IDB_PREV_PAGE_DISABLED = 205;
inline constexpr UINT IDB_DEFAULT_PICTURE = 206;        // 124 x 156
inline constexpr UINT IDB_VIEW_ALL = 223;
inline constexpr UINT IDB_VIEW_ALL_DOWN = 225;
inline constexpr UINT IDB_INSTALL = 226;
inline constexpr UINT IDB_INSTALL_DOWN = 227;
inline constexpr UINT IDB_GRID_CELL = 230;              // 74 x 92, the grid's cell
inline constexpr UINT IDB_CONTENTS = 235;
inline constexpr UINT IDB_CONTENTS_DOWN = 236;
inline constexpr UINT IDB_CONTENTS_DISABLED = 237;
inline constexpr UINT IDB_HELP_FOCUS = 238;
inline constexpr UINT IDB_HELP_DOWN = 239;
inline constexpr UINT IDB_CONTENTS_FOCUS = 240;
inline constexpr UINT IDB_HELP = 241;
inline constexpr UINT IDB_BUTTON_BAR = 242;             // 632 x 43, tiled
inline constexpr UINT IDB_GO_BACK = 244;
inline constexpr UINT IDB_GO_BACK_DOWN = 245;
inline constexpr UINT IDB_GRID_FRAME = 248;             // behind the icon of a cell without picture
inline constexpr UINT IDB_WIZARD = 265;                 // side picture of the wizard pages
inline constexpr UINT IDB_NOT_INSTALLED = 271;          // 124 x 156, ANDed over the picture
inline constexpr UINT IDB_BLANK_CARD = 274;             // collage cell without picture

// ---------------------------------------------------------------------------------
// Icons and the cursor

inline constexpr UINT IDI_MAINFRAME = IDR_MAINFRAME;    // the application icon
inline constexpr UINT IDI_DOS_PROGRAM = 211;
inline constexpr UINT IDI_WINDOWS_PROGRAM = 229;
inline constexpr UINT IDI_PROGRAM = 275;                // a grid cell without an icon
inline constexpr UINT IDC_PANEL_CURSOR = 210;           // cursor of the panels and the grid

// ---------------------------------------------------------------------------------
// Menus (res/include/res/menus.h holds their items)

inline constexpr UINT IDR_PROGRAM_MENU = 112;           // Run, Delete, New, Auto Arrange, Properties
inline constexpr UINT IDR_CATEGORY_MENU = 145;          // Open, Properties

// ---------------------------------------------------------------------------------
// Control ids

// Frame bars and view children
inline constexpr UINT IDW_TITLE_BAR = 1000;
inline constexpr UINT IDW_BUTTON_BAR = 1001;
inline constexpr UINT IDC_TITLE_GRID = 1;               // the all-titles view's grid
inline constexpr UINT IDC_TAB_STRIP = 2;                // the all-titles view's tab strip
inline constexpr UINT IDC_CAPTION_EDIT = 200;           // in-place caption editor of a panel

// Program Properties dialog
inline constexpr UINT IDC_PROPERTIES_HELP = 1025;
inline constexpr UINT IDC_PROPERTY_TABS = 1026;
// General page
inline constexpr UINT IDC_TITLE = 1005;
inline constexpr UINT IDC_START_PROGRAM = 1006;
inline constexpr UINT IDC_BROWSE_PROGRAM = 1010;
inline constexpr UINT IDC_PUBLISHER = 1012;
inline constexpr UINT IDC_WORKING_FOLDER = 1013;
inline constexpr UINT IDC_COMMAND_LINE = 1014;
// Picture page
inline constexpr UINT IDC_PICTURE_PATH = 1007;
inline constexpr UINT IDC_BROWSE_PICTURE = 1009;
inline constexpr UINT IDC_PICTURE = 1030;               // the picture control
inline constexpr UINT IDC_PICTURE_ICON = 1059;          // placeholder icon, also in the CD dialog
// CD Check page
inline constexpr UINT IDC_CD_CHECK_PATH = 1008;
inline constexpr UINT IDC_BROWSE_CD_CHECK = 1011;
inline constexpr UINT IDC_CD_TITLE = 1016;
inline constexpr UINT IDC_CD_AUTODETECT = 1028;
// The CD Check page's disc image field and its Browse button.
inline constexpr UINT IDC_DISC_IMAGE = 1080;
inline constexpr UINT IDC_BROWSE_DISC_IMAGE = 1081;
// The disc image chooser's list.
inline constexpr UINT IDC_DISC_IMAGE_LIST = 1082;
// Run Mode page
inline constexpr UINT IDC_AUTOEXEC_FILE = 1007;
inline constexpr UINT IDC_CONFIG_FILE = 1008;
inline constexpr UINT IDC_BROWSE_AUTOEXEC = 1011;
inline constexpr UINT IDC_RUN_WINDOWS = 1013;           // first of the two run-mode buttons
inline constexpr UINT IDC_BROWSE_CONFIG = 1014;
inline constexpr UINT IDC_RUN_MSDOS = 1017;
inline constexpr UINT IDC_DEFAULT_STARTUP = 1032;
inline constexpr UINT IDC_PROMPT_MSDOS = 1066;
// Install page
inline constexpr UINT IDC_INSTALL_PROGRAM = 1047;
inline constexpr UINT IDC_BROWSE_INSTALL = 1048;
inline constexpr UINT IDC_INSTALLED = 1050;
inline constexpr UINT IDC_README_FILE = 1051;
inline constexpr UINT IDC_BROWSE_README = 1052;
inline constexpr UINT IDC_INSTALL_FROM = 1055;
// Category dialog
inline constexpr UINT IDC_CATEGORY_TITLE = 1064;
// "Incorrect CD-ROM" dialog
inline constexpr UINT IDC_CD_MESSAGE = 1000;
inline constexpr UINT IDC_CD_PICTURE = 1031;            // the picture control
inline constexpr UINT IDC_CD_ICON = IDC_PICTURE_ICON;
// "Start MS-DOS Program" dialog
inline constexpr UINT IDC_NO_MSDOS_WARNING = 1003;
inline constexpr UINT IDC_DOS_ICON = 1004;              // place of the question-mark icon
// Update progress dialog
inline constexpr UINT IDC_UPDATE_PROGRESS = 1057;
// Install wizard pages
inline constexpr UINT IDC_WIZARD_PUBLISHERS = 1033;
inline constexpr UINT IDC_WIZARD_TITLES = 1037;
inline constexpr UINT IDC_WIZARD_CATEGORIES = 1052;
inline constexpr UINT IDC_WIZARD_README = 1053;
inline constexpr UINT IDC_SOUND_SETTINGS = 1065;

// ---------------------------------------------------------------------------------
// Commands

// The frame's bar buttons and the paging commands of the views
inline constexpr UINT ID_NEXT_PAGE = 300;
inline constexpr UINT ID_PREV_PAGE = 301;
inline constexpr UINT ID_INSTALL_WIZARD = 302;
inline constexpr UINT ID_VIEW_ALL = 303;
inline constexpr UINT ID_GO_BACK = 304;
inline constexpr UINT ID_VIEW_CONTENTS = 400;
inline constexpr UINT ID_HELP_CONTENTS = 401;
// The program and category menus
inline constexpr UINT ID_PROGRAM_PROPERTIES = 32773;
inline constexpr UINT ID_PROGRAM_RUN = 32775;
inline constexpr UINT ID_PROGRAM_DELETE = 32776;
inline constexpr UINT ID_PROGRAM_NEW = 32777;
inline constexpr UINT ID_AUTO_ARRANGE = 32787;
// The all-titles view's own command below the program menu: the desktop's games.
inline constexpr UINT ID_IMPORT_DESKTOP_GAMES = 32790;
// The all-titles view's moves of the selected title without a drag: one place
// earlier or later in its category, or to category n (ID_MOVE_TO_CATEGORY + n).
inline constexpr UINT ID_MOVE_EARLIER = 32791;
inline constexpr UINT ID_MOVE_LATER = 32792;
inline constexpr UINT ID_MOVE_TO_CATEGORY = 32796;
// The buttons of a wizard sheet; Finish is also the result of a wizard that ended
// with it.
inline constexpr int ID_WIZBACK = 0x3023;
inline constexpr int ID_WIZNEXT = 0x3024;
inline constexpr int ID_WIZFINISH = 0x3025;

// ---------------------------------------------------------------------------------
// View-update hints

// The frame's three views: the start screen, one category's programs, all titles.
// Unscoped, so that a view type still travels as the int the frame's calls take.
enum ViewType : int { kViewContents = 1, kViewExec = 2, kViewAll = 3 };
inline constexpr bool IsViewType(int type) { return type >= kViewContents && type <= kViewAll; }

// The frame has just switched to that view type (the view types themselves).
inline constexpr long HINT_VIEW_CONTENTS = kViewContents;
inline constexpr long HINT_VIEW_EXEC = kViewExec;
inline constexpr long HINT_VIEW_ALL = kViewAll;

// What the document sends after a change.
inline constexpr long HINT_CATEGORY_NAMES = 3000;       // a category was renamed
inline constexpr long HINT_PROGRAMS_CHANGED = 3001;     // a program of the category changed
inline constexpr long HINT_CATALOGUE_CHANGED = 3002;    // the install wizard finished

// ---------------------------------------------------------------------------------
// Private window messages (WM_USER is 0x400)

inline constexpr UINT WM_OPEN_CATEGORY = 0x464;         // to the frame, wParam = category
inline constexpr UINT WM_TAB_DROP = 0x464;              // tab strip to the view, wParam = tab
inline constexpr UINT WM_GRID_DROP = 0x465;             // grid to the view, wParam = position
inline constexpr UINT WM_GRID_DELETE = 0x46E;
inline constexpr UINT WM_GRID_RUN = 0x46F;
inline constexpr UINT WM_GRID_NEW = 0x470;
inline constexpr UINT WM_GRID_PROPERTIES = 0x471;
