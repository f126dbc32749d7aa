#pragma once
// CCategoryDlg: the Category dialog (template 272), which renames a category. The
// caller sets m_strTitle to the category's name, runs it and, on IDOK, renames the
// category to m_strTitle.
#include <QString>

#include "tessel41/dialogex.h"

class CCategoryDlg : public CDialogEx {
 public:
  static constexpr int kMaxTitle = 64;

  // Remote navigation off; the caller leaves the parent empty.
  explicit CCategoryDlg(QWidget* pParent = nullptr);

  // Builds the dialog from VLPLAY's template 272 and runs it: IDOK or IDCANCEL.
  int DoModal() override;
  // The product look, then the title into the edit.
  BOOL OnInitDialog() override;

  // The category's name: at most kMaxTitle characters.
  QString m_strTitle;

 protected:
  BOOL DoDataExchange(BOOL bSaveAndValidate) override;
};
