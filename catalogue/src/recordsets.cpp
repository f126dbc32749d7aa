/*
 * Ties columns to member fields during construction, so the bindings exist before Open can run.
 */
#include "catalogue/recordsets.h"

CDataContents::CDataContents() {
  BindLong("Category", &m_Category);
  BindText("Title", &m_Title);
  BindText("Bitmap", &m_Bitmap);
}

CPublisherSet::CPublisherSet() { BindText("Publisher", &m_Publisher); }

CDataMerge::CDataMerge() { VL_EXECUTE_COLUMNS(VL_EXEC_BIND) }
