#include "catalogue/catalogueui.h"

namespace catalogue {

ICatalogueUi::~ICatalogueUi() = default;

namespace {

// No user interface: a question is answered No, a notice OK, progress is not shown.
class CNoUi final : public ICatalogueUi {
 public:
  int MessageBox(UINT, UINT type) override { return type == kMbYesNo ? IDNO : IDOK; }
  void BeginProgress(long) override {}
  void StepProgress() override {}
  bool ProgressCancelled() override { return false; }
  void EndProgress() override {}
};

CNoUi g_noUi;
ICatalogueUi* g_ui = nullptr;

}  // namespace

ICatalogueUi& Ui() { return g_ui ? *g_ui : g_noUi; }

ICatalogueUi* SetUi(ICatalogueUi* ui) {
  ICatalogueUi* old = g_ui;
  g_ui = ui;
  return old;
}

int MessageBox(UINT id, UINT type) { return Ui().MessageBox(id, type); }

}  // namespace catalogue
