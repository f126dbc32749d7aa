/*
 * Paints the strip along the top of a window: a tiled background, a logo at the left and a
 * shadowed caption, with Help and Contents buttons at the right. Create loads the bitmaps and
 * fixes the height, so it comes before the other calls. The space left for the caption is shared
 * state: PlaceButtons recomputes its right edge whenever a button or the width changes, and
 * painting and repaint requests read it through GetCaptionRect.
 */
#include "mainwnd/titlebar.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "viewbase/dibbutton.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/dibpal.h"
#include "tessel41/theme.h"
#include "viewbase/commandtable.h"

namespace {

// Arial, bold and italic, whose cell is at most `cell` pixels high.
QFont MakeCaptionFont(int cell) {
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  font.setWeight(QFont::Bold);
  font.setItalic(true);
  int px = std::max(1, cell);
  font.setPixelSize(px);
  while (px > 6 && QFontMetrics(font).height() > cell) font.setPixelSize(--px);
  return font;
}

// A click runs the command through the route. The enabled state stays the bar's own
// (EnableContents), not the route's.
void ConnectCommand(CDIBButton* button, UINT id, CCommandRoute* route) {
  // Without a route the button still appears, but a click does nothing.
  if (!route) return;
  // Posted: the command may replace this very button (the Contents button is made
  // anew for each view).
  QObject::connect(button, &QAbstractButton::clicked, route, [route, id] { route->Post(id); });
}

constexpr QRgb kCaptionColor = qRgb(255, 255, 248);
constexpr int kShadowOffset = 4;

}  // namespace

CTitleBar::CTitleBar(CCommandRoute* route) : m_pRoute(route) {
  setProperty("controlId", kControlId);
  // Qt no longer erases the widget first, so paintEvent has to cover its full area; the tiled
  // background does that.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CTitleBar::~CTitleBar() = default;

BOOL CTitleBar::Create(QWidget* parent, const QString& caption, UINT logoId, UINT templateId,
                       UINT helpCommand) {
  Q_UNUSED(templateId);
  // Tested before anything else changes: on failure the parent and the Help button stay as they
  // were.
  if (!m_background.Load(&vlplay::Module(), IDB_TITLE_BAR) || m_background.GetHeight() <= 0)
    return FALSE;
  setParent(parent);

  delete m_pHelp;
  m_pHelp = new CDIBButton(QString(), this);
  m_pHelp->resize(10, 10);
  m_pHelp->LoadBitmaps(IDB_HELP, IDB_HELP_DOWN, IDB_HELP_FOCUS, 0);
  m_pHelp->SizeToContent();
  ConnectCommand(m_pHelp, helpCommand, m_pRoute);

  m_caption = caption;
  m_logo.Load(&vlplay::Module(), logoId);
  const int bgHeight = m_background.GetHeight();
  m_logoRect = QRect(m_logo.GetWidth() / 2, (bgHeight - m_logo.GetHeight()) / 2, m_logo.GetWidth(),
                     m_logo.GetHeight());
  // The logo has the same margin on both sides: one 40 wide sits at 20, and the caption starts at
  // 80.
  m_captionLeft = m_logo.GetWidth() + 2 * m_logoRect.left();
  m_captionRight = m_captionLeft;
  m_font = MakeCaptionFont(bgHeight * 6 / 8);
  setFixedHeight(bgHeight);
  PlaceButtons();
  return TRUE;
}

void CTitleBar::CreateContentsButton(QWidget* parent, UINT command, UINT normal, UINT pressed,
                                     UINT focused, UINT disabled) {
  Q_UNUSED(parent);
  if (m_pContents) {
    // It may be the button whose click brought us here: let it finish first.
    m_pContents->hide();
    // Deletion waits for the event loop, so the button is hidden at once and the pointer cleared
    // to keep PlaceButtons from showing it again.
    m_pContents->deleteLater();
    m_pContents = nullptr;
  }
  auto* button = new CDIBButton(QStringLiteral("&Contents"), this);
  button->resize(10, 10);
  if (!button->LoadBitmaps(normal, pressed, focused, disabled) && !button->GetNormalBitmap()) {
    delete button;
    return;
  }
  button->SizeToContent();
  ConnectCommand(button, command, m_pRoute);
  m_pContents = button;
  PlaceButtons();
}

// The state is kept in the button alone, so it does not carry over to a new one made by
// CreateContentsButton.
void CTitleBar::EnableContents(BOOL enable) {
  if (m_pContents) m_pContents->setEnabled(enable != FALSE);
}

void CTitleBar::SetCaption(const QString& text) {
  m_caption = text;
  // Widened by the shadow offset, or the old text's shadow would remain at the right and bottom
  // edges.
  update(GetCaptionRect().adjusted(0, 0, kShadowOffset, kShadowOffset));
}

QRect CTitleBar::GetCaptionRect() const {
  const int textHeight = QFontMetrics(m_font).height();
  const int top = (m_background.GetHeight() - textHeight) / 2;
  // Both corners are inclusive, hence the - 1; equal left and right edges give an empty width.
  return QRect(QPoint(m_captionLeft, top), QPoint(m_captionRight - 1, top + textHeight - 1));
}

QSize CTitleBar::sizeHint() const { return QSize(m_background.GetWidth(), m_background.GetHeight()); }

void CTitleBar::PlaceButtons() {
  const int bgHeight = m_background.GetHeight();
  int left = width();
  if (m_pHelp) {
    const QSize s = m_pHelp->size();
    // With a width of 800 and a 60 by 24 Help button, x is 800 - 60 - 12 = 728. An 80 by 24
    // Contents button then goes to 728 - 6 - 80 = 642, where the caption ends.
    m_pHelp->move(width() - s.width() - s.height() / 2, (bgHeight - s.height()) / 2);
    m_pHelp->show();
    left = m_pHelp->x();
  }
  if (m_pContents) {
    const QSize s = m_pContents->size();
    const int right = m_pHelp ? m_pHelp->x() : width();
    m_pContents->move(right - s.height() / 4 - s.width(), (bgHeight - s.height()) / 2);
    m_pContents->show();
    left = m_pContents->x();
  }
  // In a narrow window the buttons may reach past the caption's start; the width then becomes
  // zero, not negative.
  m_captionRight = std::max(m_captionLeft, left);
}

void CTitleBar::resizeEvent(QResizeEvent* event) {
  const int oldLeft = m_captionRight;
  PlaceButtons();
  // The smaller of the old and new edges covers both the place the buttons left and the one they
  // moved to.
  const int from = std::min(oldLeft, m_captionRight);
  update(QRect(from, 0, std::max(0, width() - from), height()));
  QWidget::resizeEvent(event);
}

void CTitleBar::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  CPalette* old = QelActivatePalette(&dc);
  m_background.BitBltTile(&dc, QRect(0, 0, width(), m_background.GetHeight()));
  if (m_logo.GetWidth() > 0) m_logo.Draw(&dc, m_logoRect.left(), m_logoRect.top(), SRCCOPY);

  const QRect rect = GetCaptionRect();
  dc.setFont(m_font);
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
  dc.setPen(QColor(Qt::black));
  dc.drawText(rect.translated(kShadowOffset, kShadowOffset), flags, m_caption);
  dc.setPen(QColor::fromRgb(kCaptionColor));
  dc.drawText(rect, flags, m_caption);
  SelectPalette(&dc, old, FALSE);
}
