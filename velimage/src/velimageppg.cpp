/*
 * Builds the property page from its dialog template; the constructor's ObjectCreated call and
 * window-to-control link are each matched in the destructor, so the two must stay paired.
 */
#include "velimageppg.h"

#include "tessel41/dlgtemplate.h"
#include "velimage_res.h"

CVelImagePropPage::CVelImagePropPage(QWidget* parent) : QWidget(parent) {
  velimage::ObjectCreated();
  platform::SetControlOfWindow(this, this);
  // When no template is found the page is still constructed, without child controls but with its
  // caption set.
  if (const auto* tpl = tessel41::FindDialogTemplate(&velimage::Module(), velimage::IDD_PROPPAGE_VELIMAGE))
    tessel41::BuildDialog(*tpl, this, &velimage::Module());
  setWindowTitle(GetCaption());
}

CVelImagePropPage::~CVelImagePropPage() {
  platform::SetControlOfWindow(this, nullptr);
  velimage::ObjectDestroyed();
}

QString CVelImagePropPage::GetCaption() const {
  return velimage::Module().LoadString(velimage::IDS_VELIMAGE_PPG_CAPTION);
}

platform::HRESULT CVelImagePropPage::Invoke(platform::DISPID, WORD, const QVariantList&, QVariant*) {
  return platform::DISP_E_MEMBERNOTFOUND;
}
