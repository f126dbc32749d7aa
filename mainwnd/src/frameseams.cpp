#include "mainwnd/frameseams.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "tessel41/buttonex.h"
#include "tessel41/dib.h"
#include "tessel41/dibpal.h"
#include "tessel41/msgbox.h"
#include "tessel41/theme.h"

IFrameView::~IFrameView() = default;
IRemoteLink::~IRemoteLink() = default;
CFrameFeatures::~CFrameFeatures() = default;

namespace {

// The frame's place for a view that has not been built: the shared backdrop and a
// line that says so.
class CUnavailableViewWnd : public QWidget {
 public:
  CUnavailableViewWnd(QString text, QWidget* parent) : QWidget(parent), m_text(std::move(text)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName(QStringLiteral("unavailableView"));
  }
  const QString& Text() const { return m_text; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter dc(this);
    CPalette* old = QelActivatePalette(&dc);
    if (CDIB* backdrop = QelGetLightDIB(); backdrop && backdrop->GetWidth() > 0)
      backdrop->BitBltTile(&dc, rect());
    else
      dc.fillRect(rect(), QelResolveColor(QelGetBackGndColor()));
    dc.setFont(tessel41::MakeArial16());
    dc.setPen(Qt::black);
    dc.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_text);
    SelectPalette(&dc, old, FALSE);
  }

 private:
  QString m_text;
};

class CUnavailableView : public IFrameView {
 public:
  CUnavailableView(int viewType, QWidget* parent)
      : m_pWnd(new CUnavailableViewWnd(UnavailableViewText(viewType), parent)) {}
  QWidget* Window() const override { return m_pWnd; }

 private:
  CUnavailableViewWnd* m_pWnd;  // belongs to the parent's window tree
};

}  // namespace

QString UnavailableViewText(int viewType) {
  switch (viewType) {
    case kViewContents: return QStringLiteral("The start screen is not available yet.");
    case kViewExec: return QStringLiteral("The programs view is not available yet.");
    case kViewAll: return QStringLiteral("The all-titles view is not available yet.");
    default: return QStringLiteral("This view is not available yet.");
  }
}

std::unique_ptr<IFrameView> MakeUnavailableView(int viewType, QWidget* parent) {
  return std::make_unique<CUnavailableView>(viewType, parent);
}

void CFrameFeatures::ShowNotAvailable(const QString& feature) {
  QelMessageBox(feature + QStringLiteral(" is not available yet."), MB_OK | MB_ICONINFORMATION, 0);
}

int CFrameFeatures::RunInstallWizard(CVlplayDoc*, QWidget*, CExecItem&, const CExecItem*) {
  ShowNotAvailable(QStringLiteral("The install wizard"));
  return IDCANCEL;
}

BOOL CFrameFeatures::RunProgram(CVlplayDoc*, QWidget*, const CExecItem&) {
  ShowNotAvailable(QStringLiteral("Starting programs"));
  return FALSE;
}

int CFrameFeatures::EditProgramProperties(CVlplayDoc*, QWidget*, CExecItem&) {
  ShowNotAvailable(QStringLiteral("The Program Properties dialog"));
  return IDCANCEL;
}

int CFrameFeatures::EditCategoryName(QWidget*, QString&) {
  ShowNotAvailable(QStringLiteral("The Category dialog"));
  return IDCANCEL;
}
