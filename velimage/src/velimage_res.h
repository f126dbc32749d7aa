#pragma once
// VELIMAGE's resource ids, fixed identifiers and module bookkeeping.
#include "platform/classregistry.h"
#include "platform/module.h"

namespace velimage {

// VELIMAGE's own resource table (strings here, bitmaps and icons under res/).
const platform::Module& Module();

constexpr UINT IDS_VELIMAGE = 1;              // "VelImage Control"
constexpr UINT IDS_VELIMAGE_PPG = 2;          // "VelImage Property Page"
constexpr UINT IDS_VELIMAGE_PPG_CAPTION = 100;  // "General"
constexpr UINT IDB_VELIMAGE = 1;              // toolbox bitmap, 16 x 15
constexpr UINT IDI_ABOUTDLL = 1;              // icon, 32 x 32 and 16 x 16
constexpr UINT IDD_ABOUTBOX_VELIMAGE = 1;
constexpr UINT IDD_PROPPAGE_VELIMAGE = 100;
constexpr UINT IDR_TYPELIB = 1;               // resource "typelib" 1

extern const platform::GUID LIBID_VELIMAGELib;
extern const platform::IID DIID__DVelImage;
extern const platform::IID DIID__DVelImageEvents;
extern const platform::CLSID CLSID_VelImage;
extern const platform::CLSID CLSID_VelImagePropPage;

constexpr const char* kControlProgId = "VELIMAGE.VelImageCtrl.1";
constexpr const char* kPropPageProgId = "VELIMAGE.VelImagePropPage.1";
constexpr WORD kVersionMajor = 1;
constexpr WORD kVersionMinor = 0;
// Recompose on resize, cannot link inside, inside-out, activate when visible, set
// client site first.
constexpr DWORD kMiscStatus = 0x20191;

// Live objects and server locks; DllCanUnloadNow answers from these.
void ObjectCreated();
void ObjectDestroyed();
void LockServer(bool lock);
bool CanUnload();

}  // namespace velimage
