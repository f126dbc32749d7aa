/*
 * Checks the module's strings and menus against what the code using them relies on. The first test
 * asks only that each listed string exists and has text. The second fixes the form of texts that
 * get filled in, split or used as keys, where a small change of wording would break a caller. The
 * third fixes the order of menu commands and the way separators are marked. The tests only read
 * the module, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "res/menus.h"
#include "res/resource.h"
#include "res/vlplay_module.h"

namespace {
QString Text(UINT id) { return vlplay::Module().LoadString(id); }
}  // namespace

TEST(StringTable, EveryNamedStringHasItsText) {
  // Kept by hand: a new string id is covered only once it is listed here.
  const UINT ids[] = {
      IDS_OLE_INIT_FAILED,   IDS_FRAME_CAPTION,        IDS_CD_NOT_IN_DRIVE,
      IDS_DOS_TEMPLATES_MISSING, IDS_DOS_BACKUP_FAILED, IDS_DOS_SCRIPT_FAILED,
      IDS_DATABASE_OPEN_FAILED, IDS_BACKDROP_LOAD_FAILED, IDS_NEED_TITLE,
      IDS_NEED_PROGRAM,      IDS_PICTURE_MISSING,      IDS_CONFIRM_DELETE,
      IDS_SAVE_FAILED,       IDS_DELETE_FAILED,        IDS_SORT_FAILED,
      IDS_NEED_AUTOEXEC,     IDS_NEED_CONFIG,          IDS_NEED_PUBLISHER,
      IDS_MERGE_INCOMPLETE,  IDS_INSTALLER_NOT_FOUND,  IDS_MERGE_DELETE_FAILED,
      IDS_MERGE_OPEN_FAILED, IDS_RUN_INSTALL_WIZARD,   IDS_WIZARD_CAPTION,
      IDS_ALL_PUBLISHERS,    IDR_MAINFRAME,            IDS_FILTER_PROGRAMS,
      IDS_FILTER_ALL_FILES,  IDS_FILTER_AUTOEXEC,      IDS_FILTER_CONFIG,
      IDS_FILTER_TEXT,       IDS_FILTER_PICTURE,       IDS_NOT_INSTALLED_TIP,
      IDS_UNKNOWN_PUBLISHER, IDS_VIEW_ALL_KEY,         IDS_PREV_PAGE_KEY,
      IDS_NEXT_PAGE_KEY,     IDS_GO_BACK_KEY,          IDS_INSTALL_KEY,
      IDS_APP_TITLE,         IDS_DOS_MODE_UNAVAILABLE, IDS_PROGRAM_START_FAILED,
      IDS_START_FILE_NOT_FOUND, IDS_START_PATH_NOT_FOUND, IDS_START_ACCESS_DENIED,
      IDS_START_NO_RUNNER,   IDS_START_NOT_A_PROGRAM,  IDS_START_OTHER_ERROR,
      IDS_CATALOGUE_DISK_FULL, IDS_INSTALL_NOT_FINISHED, IDS_DOS_PATH_HAS_SPACE,
      IDS_START_NO_WINE_PREFIX, IDS_PREPARING_WINE,
  };
  for (UINT id : ids) {
    SCOPED_TRACE(id);
    // Checked apart from the text, so an absent entry can be told from one that is present but
    // empty.
    EXPECT_TRUE(vlplay::Module().HasString(id));
    EXPECT_FALSE(Text(id).isEmpty());
  }
}

TEST(StringTable, TextsCallersFormatOrSplit) {
  // Placeholders the callers fill in.
  EXPECT_EQ(Text(IDS_CONFIRM_DELETE).arg("Gridlock"), "Are you sure you want to delete Gridlock?");
  EXPECT_EQ(Text(IDS_NOT_INSTALLED_TIP).arg("Gridlock"), "Gridlock (Not Installed)");
  EXPECT_EQ(Text(IDS_INSTALLER_NOT_FOUND).arg("\\SETUP.EXE"),
            "Could not find the install program: '\\SETUP.EXE'.");
  // This text takes a printf-style %s, unlike the ones above, and QString::arg would leave it
  // unfilled.
  EXPECT_EQ(Text(IDS_CD_NOT_IN_DRIVE).count("%s"), 1);
  EXPECT_TRUE(Text(IDS_DOS_TEMPLATES_MISSING).contains("'c:\\velmora'"));

  // The bar buttons' mnemonics are the remote's keys for their commands.
  EXPECT_EQ(Text(IDS_PREV_PAGE_KEY), "&,");
  EXPECT_EQ(Text(IDS_NEXT_PAGE_KEY), "&.");
  // View All and Go Back share the S key, so both texts must change together.
  EXPECT_EQ(Text(IDS_VIEW_ALL_KEY), "&S");
  EXPECT_EQ(Text(IDS_GO_BACK_KEY), "&S");
  // The install key is a bare space, with no ampersand before it.
  EXPECT_EQ(Text(IDS_INSTALL_KEY), " ");

  // The document string: window title, document name, new-file name, filter,
  // extension, registry type id, registry type name.
  const QStringList doc = Text(IDR_MAINFRAME).split('\n');
  // Fatal, because the lines below index up to 6. Empty parts are kept by split, so seven parts
  // means exactly six line breaks.
  ASSERT_EQ(doc.size(), 7);
  EXPECT_EQ(doc[0], Text(IDS_APP_TITLE)) << "the running copy is found by this caption";
  EXPECT_EQ(doc[2], "Vlplay");
  EXPECT_EQ(doc[5], "Vlplay.Document");
  EXPECT_EQ(doc[6], "Vlplay Document");

  // File-dialog filters: label|pattern pairs ending in "||".
  for (UINT id : {IDS_FILTER_PROGRAMS, IDS_FILTER_ALL_FILES, IDS_FILTER_AUTOEXEC,
                  IDS_FILTER_CONFIG, IDS_FILTER_TEXT, IDS_FILTER_PICTURE}) {
    SCOPED_TRACE(id);
    const QString f = Text(id);
    ASSERT_TRUE(f.endsWith("||"));
    // Without the closing bars, "Text|*.txt||" leaves two parts. An odd count means a label has
    // lost its pattern or the reverse.
    EXPECT_EQ(f.chopped(2).split('|').size() % 2, 0);
  }
}

TEST(MenuResources, ProgramAndCategoryMenus) {
  const vlplay::MenuResource* program = vlplay::FindMenuResource(IDR_PROGRAM_MENU);
  const vlplay::MenuResource* category = vlplay::FindMenuResource(IDR_CATEGORY_MENU);
  ASSERT_TRUE(program && category);
  // The same id names a string, but a lookup among the menus must give null rather than some other
  // menu.
  EXPECT_EQ(vlplay::FindMenuResource(IDR_MAINFRAME), nullptr);

  // Reduces a menu to its command ids in order; separators come out as 0.
  auto ids = [](const vlplay::MenuResource* m) {
    std::vector<UINT> out;
    for (const auto& item : m->items) out.push_back(item.id);
    return out;
  };
  EXPECT_EQ(ids(program), (std::vector<UINT>{ID_PROGRAM_RUN, ID_PROGRAM_DELETE, 0, ID_PROGRAM_NEW,
                                             ID_AUTO_ARRANGE, 0, ID_PROGRAM_PROPERTIES}));
  EXPECT_EQ(ids(category), (std::vector<UINT>{ID_PROGRAM_RUN, ID_PROGRAM_PROPERTIES}));
  EXPECT_STREQ(category->items[0].text, "&Open");
  // Text is null for separators and only for them, so code may use the text of any other item
  // without a check.
  for (const auto* m : {program, category})
    for (const auto& item : m->items)
      EXPECT_EQ(item.text == nullptr, item.IsSeparator());
}
