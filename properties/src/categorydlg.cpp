/*
 * Shows a category's name for editing: the constructor registers the template, DoModal builds the
 * dialog from it, and DoDataExchange moves m_strTitle into the edit and back.
 */
#include "properties/categorydlg.h"

#include <QLineEdit>

#include "properties/templates.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/dib.h"

CCategoryDlg::CCategoryDlg(QWidget* pParent) : CDialogEx(IDD_CATEGORY, pParent, FALSE) {
  vlplay::RegisterPropertiesTemplates();
}

int CCategoryDlg::DoModal() {
  // The template is VLPLAY's, whichever module is current.
  tessel41::ResourceModuleScope scope(&vlplay::Module());
  return CDialogEx::DoModal();
}

BOOL CCategoryDlg::OnInitDialog() {
  const BOOL result = CDialogEx::OnInitDialog();
  UpdateData(FALSE);
  return result;
}

BOOL CCategoryDlg::DoDataExchange(BOOL bSaveAndValidate) {
  auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(int(IDC_CATEGORY_TITLE)));
  // Without the edit nothing is moved and m_strTitle keeps its value.
  if (!edit) return FALSE;
  if (bSaveAndValidate) {
    m_strTitle = edit->text().left(kMaxTitle);
  } else {
    edit->setMaxLength(kMaxTitle);  // the edit takes no more
    // A name of 70 characters is shown as its first 64.
    edit->setText(m_strTitle.left(kMaxTitle));
  }
  return TRUE;
}
