/*
 * Lays out the wizard's five pages as constant tables and hands them to the template builder under
 * VLPLAY's module. The tables share one style, caption and side picture, so pages differ in what
 * stands to the right of the picture. Page classes look their controls up by the ids given here,
 * and their constructors register the tables before a page is built from its template id. The test
 * list and the registration each name the tables, so a new page goes into both.
 */
#include "wizard/templates.h"

#include "res/resource.h"
#include "res/vlplay_module.h"

namespace vlplay {
namespace {

constexpr DWORD kPage = WS_CHILD | WS_CAPTION | DS_SETFONT;
constexpr DWORD kText = WS_CHILD | WS_VISIBLE | SS_LEFT;
constexpr char kCaption[] = "Playmoor Wizard";

// The side picture every page carries in its left 80 units.
tessel41::DialogItemTemplate SidePicture() {
  // Id -1 marks a control that no page looks up; the height 159 fills the whole page.
  return {-1, "Static", WS_CHILD | WS_VISIBLE | SS_BITMAP, "#265", 0, 0, 80, 159};
}

const tessel41::DialogTemplate kIntro{
    IDD_WIZARD_INTRO,
    kPage,
    296,
    159,
    kCaption,
    {SidePicture(),
     {-1, "Static", kText,
      "Welcome to the 'Playmoor Wizard'. The wizard will guide you through setting up your new "
      "game / program.\n\nPress 'Next' to continue with the install process.",
      85, 34, 210, 43}}};

// The combo's height of 75 includes its dropped list, which is why it may reach past the title
// list's top.
const tessel41::DialogTemplate kName{
    IDD_WIZARD_NAME,
    kPage,
    296,
    159,
    kCaption,
    {SidePicture(),
     {-1, "Static", kText,
      "Select the title of the program to be installed from the list below. If you cannot find "
      "the program in the list then you must install the program manually or obtain an update to "
      "the Playmoor database.",
      87, 0, 209, 33},
     {-1, "Static", kText, "Publisher:", 86, 38, 32, 8},
     {int(IDC_WIZARD_PUBLISHERS), "ComboBox",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, "", 85, 48, 211, 75},
     {-1, "Static", kText, "Title:", 86, 65, 16, 8},
     {int(IDC_WIZARD_TITLES), "ListBox",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, "",
      85, 75, 211, 84}}};

// No CBS_SORT here: the page stores the selected index as the category, so entries must keep the
// order they were added in.
const tessel41::DialogTemplate kCategory{
    IDD_WIZARD_CATEGORY,
    kPage,
    296,
    159,
    kCaption,
    {SidePicture(),
     {-1, "Static", kText, "Select the category where the new program will be placed:", 86, 0,
      209, 21},
     {int(IDC_WIZARD_CATEGORIES), "ComboBox",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, "", 86, 45, 209, 53}}};

const tessel41::DialogTemplate kInfo{
    IDD_WIZARD_INFO,
    kPage,
    296,
    159,
    kCaption,
    {SidePicture(),
     {-1, "Static", kText,
      "The program may ask you for information about your sound card settings. Click on the "
      "'Settings...' button below to view your sound card information.\n\nThe 'Sound, video and "
      "game controllers' section contains your sound and joystick setup.",
      85, 0, 210, 56},
     {int(IDC_SOUND_SETTINGS), "Button", WS_CHILD | WS_VISIBLE | WS_TABSTOP, "Settings...", 233,
      64, 56, 14}}};

// SS_NOPREFIX keeps an '&' in a read-me line or image name from turning into an underline. The
// button ends at 86 + 69 = 155, just before the name at 160.
const tessel41::DialogTemplate kRun{
    IDD_WIZARD_RUN,
    kPage,
    296,
    159,
    kCaption,
    {SidePicture(),
     {-1, "Static", kText,
      "The install program for the selected application will now run. You are advised to select "
      "all the default settings that the installation program recommends.\n\nPress Finish to "
      "start the install process.",
      86, 0, 209, 42},
     {int(IDC_WIZARD_README), "Static", kText | SS_SUNKEN | SS_NOPREFIX, "", 86, 51, 209, 88},
     // A title installed from CD-ROM may install from a disc image instead.
     {int(IDC_BROWSE_DISC_IMAGE), "Button", WS_CHILD | WS_VISIBLE | WS_TABSTOP, "Disc &Image...", 86, 144,
      69, 14},
     {int(IDC_DISC_IMAGE), "Static", kText | SS_NOPREFIX, "", 160, 147, 135, 8}}};

}  // namespace

std::vector<const tessel41::DialogTemplate*> WizardTemplates() {
  return {&kIntro, &kName, &kCategory, &kInfo, &kRun};
}

void RegisterWizardTemplates() {
  // A local static is initialised once, however many page constructors call this.
  static const bool registered = [] {
    tessel41::RegisterDialogTemplates(&vlplay::Module(), {&kIntro, &kName, &kCategory, &kInfo, &kRun});
    return true;
  }();
  (void)registered;
}
}  // namespace vlplay
