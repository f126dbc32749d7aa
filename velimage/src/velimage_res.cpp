// VELIMAGE's string table and fixed identifiers.
#include "velimage_res.h"

#include "tessel41/dlgtemplate.h"

namespace velimage {
namespace {

// Shared by controls that are never looked up by id, so it need not be unique within a template.
constexpr int IDC_STATIC = -1;

// The text "#1" of the SS_ICON control refers to an icon by number, matching IDI_ABOUTDLL. The
// version in the text is typed by hand and has to follow kVersionMajor and kVersionMinor.
const tessel41::DialogTemplate kAboutBox = {
    IDD_ABOUTBOX_VELIMAGE,
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    260,
    55,
    "About VelImage Control",
    {
        {IDC_STATIC, "Static", WS_CHILD | WS_VISIBLE | SS_ICON, "#1", 10, 10, 20, 20},
        {IDC_STATIC, "Static", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, "Velmora Picture Control, Version 1.0", 40, 10, 170, 8},
        {IDOK, "Button", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, "OK", 221, 7, 32, 14},
    },
};

const tessel41::DialogTemplate kPropPage = {
    IDD_PROPPAGE_VELIMAGE,
    WS_CHILD,
    250,
    62,
    "",
    {
        {IDC_STATIC, "Static", WS_CHILD | WS_VISIBLE | SS_LEFT,
         "TODO: Place controls to manipulate properties of VelImage Control on this dialog.", 7, 25, 229, 16},
    },
};

// The templates point into this library, so they leave the table when it unloads.
struct TemplateTable {
  // The module's address is the key for both registering and unregistering, so it must stay the
  // same for the life of this object.
  explicit TemplateTable(const platform::Module& module) : m_module(&module) {
    tessel41::RegisterDialogTemplates(m_module, {&kAboutBox, &kPropPage});
  }
  ~TemplateTable() { tessel41::UnregisterDialogTemplates(m_module); }
  const platform::Module* m_module;
};

}  // namespace

const platform::Module& Module() {
  static platform::Module module("velimage");
  // The static initialiser runs the lambda once, so repeated calls to Module() do not add the
  // strings again.
  static const bool filled = [] {
    module.AddStrings({
        {IDS_VELIMAGE, "VelImage Control"},
        {IDS_VELIMAGE_PPG, "VelImage Property Page"},
        {IDS_VELIMAGE_PPG_CAPTION, "General"},
    });
    return true;
  }();
  (void)filled;
  // Built after the module and therefore destroyed before it, so the templates are unregistered
  // while the module still exists.
  static const TemplateTable templates(module);
  (void)templates;
  return module;
}

const platform::GUID LIBID_VELIMAGELib = {
    0xC5756CB8, 0xD40E, 0x4965, {0x95, 0xE0, 0x05, 0x22, 0x24, 0xC3, 0x0B, 0x26}};
const platform::IID DIID__DVelImage = {
    0xA9EE87A5, 0x59F2, 0x4A64, {0x8A, 0x92, 0x64, 0x5E, 0xC7, 0x06, 0x5F, 0x37}};
const platform::IID DIID__DVelImageEvents = {
    0x7BFB5ECC, 0x36C7, 0x4639, {0x85, 0xF7, 0x7F, 0x83, 0x82, 0x4E, 0x9A, 0xC0}};
// DllGetClassObject compares against this value and registration records it, so changing it cuts
// off existing registrations.
const platform::CLSID CLSID_VelImage = {
    0x116D62C4, 0x49E5, 0x4069, {0xBF, 0xDD, 0xE8, 0xE6, 0x34, 0x72, 0x7F, 0x90}};
const platform::CLSID CLSID_VelImagePropPage = {
    0x76064FC7, 0x70F7, 0x4ABF, {0x8F, 0x4F, 0x3C, 0xD0, 0x02, 0xC4, 0xDE, 0x97}};

namespace {
int g_objects = 0;
int g_locks = 0;
}  // namespace

void ObjectCreated() { ++g_objects; }
void ObjectDestroyed() { --g_objects; }
void LockServer(bool lock) { g_locks += lock ? 1 : -1; }
// Two controls created and one destroyed leave 1 object, which keeps the library loaded. Locks are
// tested with <= 0, so an unmatched unlock, leaving -1, does not block unloading.
bool CanUnload() { return g_objects == 0 && g_locks <= 0; }

}  // namespace velimage
