#include "helpwnd/helpwindow.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <vector>

#include "helpwnd/help.h"
#include "tessel41/buttonex.h"
#include "tessel41/dlgitem.h"
#include "tessel41/dlgtemplate.h"
#include "tessel41/msgbox.h"
#include "tessel41/theme.h"
#include "viewbase/appframe.h"

namespace vlplay {
namespace {

QPointer<CHelpWindow>& OpenWindow() {
  static QPointer<CHelpWindow> window;
  return window;
}

struct LinkRange {
  int start;
  int end;
};

// The links of a document in reading order: runs of text that carry one address.
std::vector<LinkRange> Links(const QTextDocument* doc) {
  std::vector<LinkRange> out;
  QString current;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat format = fragment.charFormat();
      const QString href = format.isAnchor() ? format.anchorHref() : QString();
      if (href.isEmpty()) {
        current.clear();
        continue;
      }
      const int start = fragment.position();
      const int end = start + fragment.length();
      if (!out.empty() && href == current && out.back().end == start)
        out.back().end = end;
      else
        out.push_back({start, end});
      current = href;
    }
    current.clear();
  }
  return out;
}

// The window's size in the frame's pixels: inside the frame's own 636 x 450.
constexpr QSize kWindowSize{580, 400};


}  // namespace

// ---- CHelpBrowser ----------------------------------------------------------------------

CHelpBrowser::CHelpBrowser(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setTextInteractionFlags(Qt::TextBrowserInteraction);
}

BOOL CHelpBrowser::FocusLink(bool next) {
  const std::vector<LinkRange> links = Links(document());
  if (links.empty()) return FALSE;
  // From the focused link, or from the cursor when none has the focus (a click).
  const QTextCursor cursor = textCursor();
  const bool focused = cursor.hasSelection();
  const int at = focused ? cursor.selectionStart() : cursor.position();
  const LinkRange* target = nullptr;
  if (next) {
    for (const LinkRange& link : links)
      if (link.start > at || (!focused && link.start == at)) {
        target = &link;
        break;
      }
  } else {
    for (auto it = links.rbegin(); it != links.rend(); ++it)
      if (focused ? it->start < at : it->end < at) {
        target = &*it;
        break;
      }
  }
  if (!target) return FALSE;
  QTextCursor select(document());
  select.setPosition(target->start);
  select.setPosition(target->end, QTextCursor::KeepAnchor);
  setTextCursor(select);
  ensureCursorVisible();
  return TRUE;
}

QString CHelpBrowser::FocusedLink() const {
  const QTextCursor cursor = textCursor();
  if (!cursor.hasSelection()) return QString();
  QTextCursor probe(document());
  probe.setPosition(cursor.selectionStart() + 1);
  const QTextCharFormat format = probe.charFormat();
  return format.isAnchor() ? format.anchorHref() : QString();
}

void CHelpBrowser::keyPressEvent(QKeyEvent* event) {
  // Up and Down walk the links as Tab and Shift+Tab do; past the last (or before the
  // first) link they scroll the page as usual.
  if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) &&
      !(event->modifiers() & ~Qt::KeypadModifier)) {
    if (FocusLink(event->key() == Qt::Key_Down)) {
      event->accept();
      return;
    }
  }
  // Back goes to the window, which closes at the first page.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
    event->ignore();
    return;
  }
  // Return follows the focused link; without one the key is the window's.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && FocusedLink().isEmpty()) {
    event->ignore();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // A link that is not followed keeps the focus, so the walk goes on from it.
    const QTextCursor before = textCursor();
    const QUrl page = source();
    QTextBrowser::keyPressEvent(event);
    if (source() == page && !textCursor().hasSelection()) setTextCursor(before);
    return;
  }
  QTextBrowser::keyPressEvent(event);
}

// ---- CHelpWindow -----------------------------------------------------------------------

CHelpWindow::CHelpWindow(QWidget* parent) : QDialog(parent), CThemedWindow(FALSE) {
  SetThemedWindow(this);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::ApplicationModal);
  setWindowTitle(QStringLiteral("Playmoor Help"));
  m_pBackGndDIB = QelGetLightDIB();
  m_bIREnabled = RemotePresentFor(parent);
  m_folders = HelpFolders();

  const QFont font = tessel41::DialogFont(QStringLiteral("MS Sans Serif"), 8);
  setFont(font);
  const QSize units = tessel41::DialogBaseUnits(font);

  m_pBrowser = new CHelpBrowser(this);
  // The pages' text larger than the buttons' captions: read from across the room.
  m_pBrowser->setFont(tessel41::DialogFont(QStringLiteral("Arial"), 11));
  m_pBrowser->setSearchPaths(m_folders);
  connect(m_pBrowser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { OnAnchorClicked(url); });

  // The remote's discs: Back red, Close green, the browser yellow.
  struct Btn {
    int id;
    const char* text;
    CButtonEx::IRButtonType type;
  } const buttons[] = {{kBackId, "Back", CButtonEx::irRed},
                       {IDCANCEL, "Close", CButtonEx::irGreen},
                       {kBrowserId, "Open in Browser", CButtonEx::irYellow}};
  for (const Btn& b : buttons) {
    const tessel41::DialogItemTemplate item{
        b.id, "Button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, b.text, 0, 0, 50, 14};
    QWidget* w = tessel41::CreateDialogItem(item, this, units, tessel41::CurrentResourceModule());
    if (auto* push = qobject_cast<QPushButton*>(w)) push->setAutoDefault(false);
    if (w) ConvertControl(w, m_bIREnabled ? b.type : CButtonEx::irNone);
  }
  ConnectCommandButtons();

  setFixedSize(kWindowSize);
  Layout();
  if (parent) {
    // Over the middle of the window that asked (in the television mode, the frame's
    // full-screen window: the middle of the screen).
    const QRect over = parent->window()->geometry();
    move(over.center() - QPoint(width() / 2, height() / 2));
  }
  OpenWindow() = this;
}

CHelpWindow::~CHelpWindow() = default;

CHelpWindow* CHelpWindow::Current() { return OpenWindow().data(); }

CHelpWindow* CHelpWindow::Open(const QString& page, QWidget* parent) {
  CHelpWindow* window = Current();
  if (!window) window = new CHelpWindow(parent);
  window->ShowPage(page);
  window->show();
  window->raise();
  window->activateWindow();
  window->m_pBrowser->setFocus();
  return window;
}

void CHelpWindow::ShowPage(const QString& page) {
  m_pBrowser->setSource(QUrl::fromLocalFile(page));
  m_pBrowser->clearHistory();
}

QUrl CHelpWindow::CurrentPage() const { return m_pBrowser->source(); }

void CHelpWindow::GoBack() {
  if (m_pBrowser->isBackwardAvailable())
    m_pBrowser->backward();
  else
    close();
}

BOOL CHelpWindow::HandleChar(QChar ch) {
  const CButtonEx::IRButtonType type = tessel41::BlipTypeOfKey(ch);
  if (type != CButtonEx::irNone) tessel41::PressBlipButton(this, type);
  return TRUE;
}

BOOL CHelpWindow::OpenInBrowser() {
  const QUrl page = CurrentPage();
  const auto& open = HelpPageOpener();
  if (open && open(page)) return TRUE;
  QelMessageBox(QStringLiteral("The help page %1 could not be shown: no program to show it was found.")
                    .arg(QFileInfo(page.toLocalFile()).fileName()),
                MB_OK | MB_ICONEXCLAMATION);
  return FALSE;
}

void CHelpWindow::OnAnchorClicked(const QUrl& url) {
  // A place on the page shown, or another page of the help folder; nothing else is
  // followed (no network, no file outside the help).
  const QUrl resolved = m_pBrowser->source().resolved(url);
  if (!resolved.isLocalFile()) return;
  const QString file = QDir::cleanPath(resolved.toLocalFile());
  bool inHelp = false;
  for (const QString& folder : m_folders) {
    const QString root = QDir::cleanPath(folder) + QLatin1Char('/');
    if (file.startsWith(root)) inHelp = true;
  }
  if (!inHelp || !QFileInfo(file).isFile()) return;
  m_pBrowser->setSource(resolved);
}

void CHelpWindow::OnDialogCommand(int nID) {
  if (nID == kBackId)
    GoBack();
  else if (nID == kBrowserId)
    OpenInBrowser();
  else if (nID == IDCANCEL)
    close();
}

bool CHelpWindow::event(QEvent* e) {
  HandleWindowEvent(e);
  return QDialog::event(e);
}

void CHelpWindow::keyPressEvent(QKeyEvent* e) {
  if (e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
    QDialog::keyPressEvent(e);
    return;
  }
  switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Back:
    case Qt::Key_Backspace:
      GoBack();
      e->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A focused button is pressed; with the page focused and no link focused,
      // nothing happens (OK never closes help by surprise).
      if (auto* b = qobject_cast<QAbstractButton*>(focusWidget()); b && b->isEnabled()) b->click();
      e->accept();
      return;
    default:
      break;
  }
  // Characters (the keyboard's, and the remote's colours as letters) are the window's.
  if (!e->text().isEmpty() && e->text().at(0).isPrint()) {
    for (QChar ch : e->text()) HandleChar(ch);
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void CHelpWindow::paintEvent(QPaintEvent*) { PaintBackground(this); }

void CHelpWindow::Layout() {
  const QSize units = tessel41::DialogBaseUnitsOf(this);
  const int margin = (7 * units.width() + 2) / 4;
  const int gap = (4 * units.width() + 2) / 4;
  const int bh = (14 * units.height() + 4) / 8;
  std::vector<QAbstractButton*> row;
  for (int id : {kBackId, IDCANCEL, kBrowserId})
    if (auto* b = qobject_cast<QAbstractButton*>(tessel41::GetDlgItem(this, id))) row.push_back(b);
  int x = margin;
  const int y = height() - margin - bh;
  for (QAbstractButton* b : row) {
    const int bw = std::max((50 * units.width() + 2) / 4, tessel41::ButtonWidthFor(b->text(), IsIREnabled()));
    // Back and Close on the left, the browser at the right edge.
    if (tessel41::GetDlgCtrlID(b) == kBrowserId) x = width() - margin - bw;
    b->setGeometry(x, y, bw, bh);
    x += bw + gap;
  }
  m_pBrowser->setGeometry(margin, margin, width() - 2 * margin, y - 2 * margin);
}

}  // namespace vlplay
