#include "viewbase/gameexec.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWeakPointer>
#include <QApplication>

#include "catalogue/categories.h"
#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "parsers/icodecode.h"
#include "platform/drivemap.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/dib.h"
#include "tessel41/dlgitem.h"
#include "tessel41/theme.h"
#include "viewbase/appframe.h"
#include "viewbase/captionedit.h"
#include "viewbase/discimagefile.h"
#include "viewbase/pictureimage.h"
#include "viewbase/programicon.h"
#include "viewbase/viewmsgbox.h"

namespace {

HINSTANCE Program() { return &vlplay::Module(); }

bool Usable(const CDIB* dib) { return dib && dib->GetWidth() > 0 && dib->GetHeight() > 0; }

// A rectangle given by its edges, right and bottom exclusive.
QRect Edges(int left, int top, int right, int bottom) {
  return QRect(left, top, right - left, bottom - top);
}

// The default picture, shared by every panel that is alive; the last panel to go
// frees it and the next one loads it again.
std::weak_ptr<CDIB>& DefaultPictureSlot() {
  static std::weak_ptr<CDIB> slot;
  return slot;
}

std::shared_ptr<CDIB> DefaultPicture() {
  std::shared_ptr<CDIB> dib = DefaultPictureSlot().lock();
  if (dib) return dib;
  dib = std::make_shared<CDIB>();
  if (!dib->Load(Program(), IDB_DEFAULT_PICTURE) || !Usable(dib.get())) return nullptr;
  DefaultPictureSlot() = dib;
  return dib;
}

// The not-installed overlay: the one the application set, else bitmap 271 loaded
// once; a bitmap that is missing or did not load draws nothing.
bool g_overlaySet = false;
CDIB* g_overlay = nullptr;

const QIcon& ResourceIcon(UINT id) {
  static QIcon windows, dos;
  static bool loaded = false;
  if (!loaded) {
    loaded = true;
    for (auto [which, icon] : {std::pair{IDI_WINDOWS_PROGRAM, &windows}, {IDI_DOS_PROGRAM, &dos}}) {
      const platform::ResourceBytes bytes = vlplay::Module().FindResource("icon", which);
      if (bytes)
        *icon = vlplay::IconFromIcoData(
            QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data), int(bytes.size)));
    }
  }
  return id == IDI_WINDOWS_PROGRAM ? windows : dos;
}

// Reads a BMP from a DOS path. opened tells whether the file could be opened.
std::unique_ptr<CDIB> LoadBitmapFile(const QString& dosPath, bool* opened) {
  *opened = false;
  if (dosPath.trimmed().isEmpty()) return nullptr;
  const QString host = platform::DosToHostPath(dosPath);
  if (host.isEmpty()) return nullptr;
  QFile file(host);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  *opened = true;
  auto dib = std::make_unique<CDIB>();
  if (!dib->Load(&file) || !Usable(dib.get())) return nullptr;
  return dib;
}

// An icon drawn at its 32 x 32 size with its top-left corner at p.
void DrawIconAt(QPainter& dc, const QIcon& icon, QPoint p) {
  if (icon.isNull()) return;
  // The icon's image for the device pixels it covers, also where the card is drawn
  // into an image of another scale.
  const QPixmap pixmap = icon.pixmap(QSize(32, 32), vlplay::DeviceScale(dc));
  if (pixmap.isNull()) return;
  // A smaller image is centred at its own size, as QIcon::paint does.
  const QSizeF size = pixmap.deviceIndependentSize();
  dc.drawPixmap(QPointF(p.x() + (32 - size.width()) / 2, p.y() + (32 - size.height()) / 2), pixmap);
}

void DrawIconCentred(QPainter& dc, const QIcon& icon, const QRect& r) {
  DrawIconAt(dc, icon, QPoint(r.left() + (r.width() - 32) / 2, r.top() + (r.height() - 32) / 2));
}

// The caption font: "Arial", bold, whose character cell is height pixels high.
QFont CaptionFont(int height) {
  QFont font(QStringLiteral("Arial"));
  font.setWeight(QFont::Bold);
  font.setItalic(false);
  font.setStyleStrategy(QFont::PreferOutline);
  font.setPixelSize(std::max(1, height));
  const int cell = QFontMetrics(font).height();
  if (cell > 0 && cell != height)
    font.setPixelSize(std::max(1, int(std::lround(double(height) * height / cell))));
  return font;
}

}  // namespace

void CGameExec::SetNotInstalledBitmap(CDIB* overlay) {
  g_overlaySet = true;
  g_overlay = overlay;
}

std::unique_ptr<CDIB> CGameExec::LoadNotInstalledBitmap(platform::HINSTANCE module) {
  auto dib = std::make_unique<CDIB>();
  if (!module || !dib->Load(module, IDB_NOT_INSTALLED) || !Usable(dib.get())) return nullptr;
  return dib;
}

CDIB* CGameExec::NotInstalledBitmap() {
  if (!g_overlaySet) {
    g_overlaySet = true;
    static std::unique_ptr<CDIB> loaded = LoadNotInstalledBitmap(Program());
    g_overlay = loaded.get();
  }
  return Usable(g_overlay) ? g_overlay : nullptr;
}

CGameExec::CGameExec(int index, const QString& caption, const QString& pictureFile,
                     UINT keyBitmapId, CVlplayDoc* document, IAppFrame& frame, CDIB* background,
                     int mode)
    : m_nIndex(index),
      m_nMode(mode),
      m_strCaption(caption),
      m_pDocument(document),
      m_frame(frame),
      m_pBackground(background) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A click gives the focus only where the mouse handler says so.
  setFocusPolicy(Qt::TabFocus);
  try {
    m_pKeyBitmap = std::make_unique<CDIB>();
    if (!m_pKeyBitmap->Load(Program(), keyBitmapId) || !Usable(m_pKeyBitmap.get()))
      throw std::runtime_error("key bitmap");
    m_pDefaultPicture = DefaultPicture();
    if (!m_pDefaultPicture) throw std::runtime_error("default picture");
    LoadPicture(pictureFile);
    m_bCreated = TRUE;
  } catch (...) {
    m_bCreated = FALSE;
  }
  if (m_nMode == kCategoryMode) {
    LoadCollage();
    m_pPlaceholder = std::make_unique<CDIB>();
    if (!m_pPlaceholder->Load(Program(), IDB_BLANK_CARD)) m_pPlaceholder.reset();
  }
}

CGameExec::~CGameExec() {
  if (m_pCaptionEdit) delete m_pCaptionEdit.data();
}

void CGameExec::LoadPicture(const QString& file) {
  m_strImagePath.clear();
  m_image = QImage();
  // A PNG, JPEG or WebP picture is decoded when it is drawn, at the size it is
  // drawn; until then, and when it is refused, the default picture stands in.
  if (vlplay::IsImagePicturePath(file)) {
    const QString host = platform::DosToHostPath(file);
    m_pOwnPicture.reset();
    m_pPicture = m_pDefaultPicture.get();
    if (!host.isEmpty() && QFileInfo(host).isFile()) {
      m_strImagePath = file;
      m_bNoPicture = FALSE;
    } else {
      m_bNoPicture = TRUE;
    }
    return;
  }
  bool opened = false;
  m_pOwnPicture = LoadBitmapFile(file, &opened);
  if (m_pOwnPicture) {
    m_pPicture = m_pOwnPicture.get();
    m_bNoPicture = FALSE;
  } else {
    // Not there, or not a bitmap: the default picture (and the program's icon on it).
    m_pPicture = m_pDefaultPicture.get();
    m_bNoPicture = TRUE;
  }
}

BOOL CGameExec::Create(QWidget* parent, int id) {
  if (!m_bCreated || !Usable(m_pBackground)) return FALSE;
  setParent(parent);
  setAcceptDrops(m_nMode == kProgramMode);
  hide();
  setCursor(PanelCursor());
  tessel41::SetDlgCtrlID(this, id);
  m_nIndex = id;
  if (m_nMode == kProgramMode && m_pDocument) {
    m_bIsWindows = m_pDocument->IsWindowsProgram(m_nIndex);
    m_bInstalled = m_pDocument->IsProgramInstalled(m_nIndex);
    ReadLinuxIcon();
  }
  Layout();
  return TRUE;
}

void CGameExec::Layout() {
  const int bw = m_pBackground->GetWidth(), bh = m_pBackground->GetHeight();
  const int pw = m_pDefaultPicture->GetWidth(), ph = m_pDefaultPicture->GetHeight();
  const int kw = m_pKeyBitmap->GetWidth(), kh = m_pKeyBitmap->GetHeight();
  setFixedSize(bw, bh);
  const int m = (bw - pw) / 2;
  m_rcPicture = QRect(m, m + 34, pw, ph);
  m_rcKey = QRect(bw - kw - 2, bh - kh - 2, kw, kh);
  m_rcIcon = Edges(m, 1, m + 32, 33);
  QRect caption = Edges(m, m_rcPicture.top() + ph + m, bw - kw - m, bh - m);
  m_font = CaptionFont(caption.height() / 3);
  caption.translate(0, m / 2);
  m_rcCaption = caption;
  const int gx = 3 * m / 4 - 1, gy = m / 4;
  m_rcFocus = Edges(caption.left() - gx, caption.top() - gy, m_rcKey.left() + m_rcKey.width(),
                    caption.top() + caption.height() + gy);
}

QRect CGameExec::GetCollageCell(int cell) const {
  const int w = m_rcPicture.width(), h = m_rcPicture.height();
  const int dx = w / 8, dy = h / 8;
  QPoint p(m_rcPicture.left() + w / 16, m_rcPicture.top() + 3 * h / 16);  // the 4th
  if (cell <= 2) p += QPoint(2 * dx, -dy);
  if (cell <= 1) p += QPoint(dx, 2 * dy);
  if (cell <= 0) p += QPoint(-2 * dx, dy);
  return QRect(p, QSize(w / 2, h / 2));
}

const CDIB* CGameExec::GetCollagePicture(int cell) const {
  return cell >= 0 && cell < 4 ? m_pCollagePictures[cell].get() : nullptr;
}

void CGameExec::FreeCollage() {
  for (int i = 0; i < 4; ++i) {
    m_pCollagePictures[i].reset();
    m_collageImagePaths[i].clear();
    m_collageImages[i] = QImage();
    m_collageIcons[i] = vlplay::ApplicationIcon();
  }
}

void CGameExec::LoadCollage() {
  FreeCollage();
  if (!m_pDocument || !m_pDocument->m_bDatabaseOpen || m_nIndex < 0 || m_nIndex >= kCategoryCount)
    return;
  // The category's first four programs in its stored order, and no more: the
  // start screen does not read whole categories. Cells without a program keep the
  // application's icon.
  const std::vector<CVlplayDoc::CollageCell> cells = m_pDocument->GetCollage(UINT(m_nIndex));
  for (size_t cell = 0; cell < cells.size() && cell < 4; ++cell) {
    if (vlplay::IsImagePicturePath(cells[cell].bitmap) &&
        QFileInfo(platform::DosToHostPath(cells[cell].bitmap)).isFile()) {
      m_collageImagePaths[cell] = cells[cell].bitmap;
      continue;
    }
    bool opened = false;
    m_pCollagePictures[cell] = LoadBitmapFile(cells[cell].bitmap, &opened);
    if (m_pCollagePictures[cell]) continue;
    // A Linux program shows its own icon, as its card and grid cell do.
    const QIcon icon =
        cells[cell].linuxProgram
            ? vlplay::LinuxProgramIcon(cells[cell].bitmap)
            : GetProgramIcon(opened ? cells[cell].bitmap : QString(), cells[cell].execPath);
    if (!icon.isNull()) m_collageIcons[cell] = icon;
  }
}

void CGameExec::RefreshCollage() {
  if (m_nMode != kCategoryMode) return;
  LoadCollage();
  update(m_rcPicture.adjusted(-2, -2, 2, 2));
}

void CGameExec::Reload(int index, BOOL setIndex) {
  // An edit still open belongs to what the panel showed before: dropped.
  if (CCaptionEdit* edit = m_pCaptionEdit) {
    disconnect(edit, nullptr, this, nullptr);
    edit->hide();
    edit->deleteLater();
    m_pCaptionEdit = nullptr;
  }
  if (setIndex) {
    m_nIndex = index;
    tessel41::SetDlgCtrlID(this, index);
  }
  QString file;
  if (!m_pDocument) {
    m_strCaption.clear();
  } else if (m_nMode == kProgramMode) {
    m_bInstalled = m_pDocument->IsProgramInstalled(m_nIndex);
    m_bIsWindows = m_pDocument->IsWindowsProgram(m_nIndex);
    ReadLinuxIcon();
    m_strCaption = m_pDocument->GetProgramTitle(m_nIndex);
    file = m_pDocument->GetProgramBitmap(m_nIndex);
  } else {
    m_strCaption = m_pDocument->GetCategoryName(UINT(m_nIndex));
    file = m_pDocument->GetCategoryPicture(UINT(m_nIndex));
  }
  LoadPicture(file);
  // The focus rectangle belongs to a panel with a caption.
  if (m_strCaption.isEmpty()) m_bFocused = FALSE;
  else if (hasFocus()) m_bFocused = TRUE;
}

void CGameExec::ReadLinuxIcon() {
  m_bIsLinux = m_pDocument && m_pDocument->IsLinuxProgram(m_nIndex);
  m_linuxIcon = m_bIsLinux ? LoadProgramIcon(*m_pDocument, m_nIndex) : QIcon();
}

void CGameExec::RedrawParts() {
  for (const QRect& r : {m_rcIcon, m_rcPicture.adjusted(-2, -2, 2, 2), m_rcFocus, m_rcKey})
    repaint(r);
}

void CGameExec::SetCaption(const QString& caption) {
  m_strCaption = caption;
  RedrawParts();
}

void CGameExec::Activate() {
  if (!m_pDocument) return;
  if (m_nMode == kCategoryMode) {
    m_pDocument->SelectCategory(UINT(m_nIndex));
    // Posted, as the frame switches views: the panel's own handler finishes first.
    const int category = m_nIndex;
    QTimer::singleShot(0, QApplication::instance(),
                       [frame = &m_frame, category] { frame->OpenCategory(category); });
    return;
  }
  if (!m_pDocument->HasProgram(m_nIndex)) return;
  CExecItem item;
  if (!m_pDocument->GetProgram(m_nIndex, item)) return;
  // The launcher reports its own failures.
  m_frame.RunProgram(item);
}

// ---- drawing ----------------------------------------------------------------------

void CGameExec::paintEvent(QPaintEvent* event) {
  QPainter dc(this);
  dc.setClipRegion(event->region());
  CPalette* old = QelActivatePalette(&dc);
  if (Usable(m_pBackground)) m_pBackground->Draw(&dc, 0, 0, SRCCOPY);
  else dc.fillRect(rect(), QelResolveColor(QelGetBackGndColor()));
  if (!m_pPicture) {
    SelectPalette(&dc, old, FALSE);
    return;
  }

  DrawFrame(dc);
  if (!m_strCaption.isEmpty()) {
    DrawCaption(dc);
    if (m_bInstalled && m_frame.IsRemotePresent() && m_bEnabled)
      m_pKeyBitmap->Draw(&dc, m_rcKey.left(), m_rcKey.top(), SRCCOPY);
    const QRect& p = m_rcPicture;
    if (m_nMode == kCategoryMode) {
      DrawCollage(dc);
    } else {
      // A Linux program shows its own icon where the others show their kind's.
      if (m_bInstalled)
        DrawIconAt(dc,
                   m_bIsLinux ? m_linuxIcon
                              : ResourceIcon(m_bIsWindows ? IDI_WINDOWS_PROGRAM : IDI_DOS_PROGRAM),
                   m_rcIcon.topLeft());
      if (!m_strImagePath.isEmpty() && EnsureImage(vlplay::DeviceScale(dc))) {
        dc.fillRect(p, QelResolveColor(PALETTERGB(42, 31, 0)));
        vlplay::DrawFittedPicture(dc, p, m_image);
      } else {
        m_pPicture->StretchDraw(&dc, p.left(), p.top(), p.width(), p.height(), 0, 0,
                                m_pPicture->GetWidth(), m_pPicture->GetHeight(), SRCCOPY);
      }
      if (m_bNoPicture && m_pDocument)
        DrawIconCentred(dc, m_bIsLinux ? m_linuxIcon : LoadProgramIcon(*m_pDocument, m_nIndex), p);
    }
    if (!m_bInstalled) {
      if (CDIB* overlay = NotInstalledBitmap())
        overlay->StretchDraw(&dc, p.left(), p.top(), p.width(), p.height(), 0, 0,
                             overlay->GetWidth(), overlay->GetHeight(), SRCAND);
    }
    if (m_bFocused) DrawFocus(dc);
  }
  SelectPalette(&dc, old, FALSE);
}

QString CGameExec::DroppedFile(const QMimeData* data) const {
  if (m_nMode != kProgramMode || !m_pDocument || !m_pDocument->HasProgram(m_nIndex) || !data ||
      !data->hasUrls())
    return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls[0].isLocalFile()) return {};
  const QString file = urls[0].toLocalFile();
  // A disc image is told by its name: one that turns out bad is said at the drop.
  return vlplay::IsPictureFile(file) || platform::IsDiscImageName(file) ? file : QString();
}

void CGameExec::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppedFile(event->mimeData()).isEmpty() || !(event->possibleActions() & Qt::CopyAction)) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);  // the user's file stays where it is
  event->accept();
}

void CGameExec::dragMoveEvent(QDragMoveEvent* event) {
  if (DroppedFile(event->mimeData()).isEmpty() || !(event->possibleActions() & Qt::CopyAction)) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void CGameExec::dropEvent(QDropEvent* event) {
  const QString file = DroppedFile(event->mimeData());
  QPointer<CGameExec> self(this);
  const bool picture = !file.isEmpty() && vlplay::IsPictureFile(file);
  const BOOL taken = file.isEmpty() ? FALSE
                     : picture     ? vlplay::SetProgramPictureFromFile(*m_pDocument, m_nIndex, file)
                                   : vlplay::SetProgramDiscImageFromFile(*m_pDocument, m_nIndex, file);
  // The message about a bad image is modal: the card may have gone meanwhile.
  if (!self || !taken) {
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  if (picture) {
    Reload(m_nIndex, FALSE);
    update();
  }
}

bool CGameExec::EnsureImage(qreal devicePixelRatio) {
  const QSize box = vlplay::DevicePixels(m_rcPicture, devicePixelRatio);
  if (!m_image.isNull() && m_image.size() == m_image.size().scaled(box, Qt::KeepAspectRatio)) return true;
  m_image = vlplay::LoadFittedPicture(m_strImagePath, box);
  if (!m_image.isNull()) return true;
  // Damaged, or too large to be decoded: the default picture and the program's icon.
  m_strImagePath.clear();
  m_bNoPicture = TRUE;
  return false;
}

void CGameExec::DrawFrame(QPainter& dc) const {
  const QRect& p = m_rcPicture;
  const int l = p.left(), t = p.top(), r = l + p.width(), b = t + p.height();
  dc.save();
  dc.setBrush(Qt::NoBrush);
  dc.setPen(QPen(QelResolveColor(PALETTERGB(156, 107, 57)), 0));
  // The one-pixel rectangle on (l - 1, t - 1, r, b).
  dc.drawRect(QRect(l - 1, t - 1, r - l, b - t));
  const QColor dark = QelResolveColor(PALETTERGB(42, 31, 0));
  const QColor light = QelResolveColor(PALETTERGB(206, 186, 127));
  // One pixel further out: top and left dark, bottom and right light.
  dc.setPen(QPen(dark, 0));
  dc.drawLine(l - 2, t - 2, r, t - 2);
  dc.drawLine(l - 2, t - 2, l - 2, b);
  dc.setPen(QPen(light, 0));
  dc.drawLine(l - 1, b, r, b);
  dc.drawLine(r, t - 1, r, b);
  dc.restore();
}

void CGameExec::DrawCaption(QPainter& dc) const {
  dc.save();
  dc.setFont(m_font);
  // Word-wrapped from the top-left corner: the centring flag has no effect on
  // text of more than one line, and the text is clipped to its rectangle.
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
  const QRect shadow = m_rcCaption.translated(2, 2);
  dc.setClipRect(shadow, Qt::IntersectClip);
  dc.setPen(Qt::black);
  dc.drawText(shadow, flags, m_strCaption);
  dc.restore();
  dc.save();
  dc.setFont(m_font);
  dc.setClipRect(m_rcCaption, Qt::IntersectClip);
  if (!m_bInstalled) {
    // The grey caption is close to the dark card in brightness: a black edge all
    // round each letter keeps its shape apart from the texture behind it.
    dc.setPen(Qt::black);
    for (const QPoint d : {QPoint(-1, -1), QPoint(0, -1), QPoint(1, -1), QPoint(-1, 0), QPoint(1, 0),
                           QPoint(-1, 1), QPoint(0, 1), QPoint(1, 1)})
      dc.drawText(m_rcCaption.translated(d), flags, m_strCaption);
  }
  dc.setPen(m_bInstalled ? QColor(Qt::white) : QColor(128, 128, 128));
  dc.drawText(m_rcCaption, flags, m_strCaption);
  dc.restore();
}

void CGameExec::DrawCollage(QPainter& dc) const {
  for (int cell = 3; cell >= 0; --cell) {
    const QRect c = GetCollageCell(cell);
    if (!m_collageImagePaths[cell].isEmpty()) {
      const QSize box = vlplay::DevicePixels(c, vlplay::DeviceScale(dc));
      QImage& image = m_collageImages[cell];
      if (image.isNull() || image.size() != image.size().scaled(box, Qt::KeepAspectRatio))
        image = vlplay::LoadFittedPicture(m_collageImagePaths[cell], box);
      if (image.isNull()) m_collageImagePaths[cell].clear();
    }
    if (!m_collageImages[cell].isNull()) {
      dc.fillRect(c, QelResolveColor(PALETTERGB(42, 31, 0)));
      vlplay::DrawFittedPicture(dc, c, m_collageImages[cell]);
      dc.save();
      dc.setPen(QPen(Qt::black, 0));
      dc.setBrush(Qt::NoBrush);
      dc.drawRect(c.adjusted(0, 0, -1, -1));
      dc.restore();
    } else if (const CDIB* picture = m_pCollagePictures[cell].get()) {
      const_cast<CDIB*>(picture)->StretchDraw(&dc, c.left(), c.top(), c.width(), c.height(), 0, 0,
                                              picture->GetWidth(), picture->GetHeight(), SRCCOPY);
      dc.save();
      dc.setPen(QPen(Qt::black, 0));
      dc.setBrush(Qt::NoBrush);
      dc.drawRect(c.adjusted(0, 0, -1, -1));  // a one-pixel black frame on the cell
      dc.restore();
    } else {
      if (m_pPlaceholder && Usable(m_pPlaceholder.get()))
        m_pPlaceholder->StretchDraw(&dc, c.left(), c.top(), c.width(), c.height(), 0, 0,
                                    m_pPlaceholder->GetWidth(), m_pPlaceholder->GetHeight(),
                                    SRCCOPY);
      DrawIconCentred(dc, m_collageIcons[cell], c);
    }
  }
}

// Two dotted rectangles, every other pixel inverted, as the platform's focus
// rectangle draws them.
void CGameExec::DrawFocus(QPainter& dc) const {
  dc.save();
  dc.setCompositionMode(QPainter::RasterOp_NotDestination);
  dc.setPen(QPen(Qt::black, 0));
  for (const QRect& r : {m_rcFocus, m_rcFocus.adjusted(1, 1, -1, -1)}) {
    const int l = r.left(), t = r.top(), rr = r.left() + r.width() - 1,
              bb = r.top() + r.height() - 1;
    QPolygon dots;
    auto dot = [&](int x, int y) {
      if (((x - l) + (y - t)) % 2 == 0) dots << QPoint(x, y);
    };
    for (int x = l; x <= rr; ++x) {
      dot(x, t);
      if (bb != t) dot(x, bb);
    }
    for (int y = t + 1; y < bb; ++y) {
      dot(l, y);
      if (rr != l) dot(rr, y);
    }
    dc.drawPoints(dots);
  }
  dc.restore();
}

// ---- input ------------------------------------------------------------------------

void CGameExec::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    if (m_bFocused && m_rcCaption.contains(p) && !m_pCaptionEdit) {
      OpenCaptionEdit();
    } else if (m_nMode == kCategoryMode && m_rcPicture.contains(p)) {
      Activate();
    } else {
      setFocus(Qt::MouseFocusReason);
    }
  }
  QWidget::mousePressEvent(event);
}

void CGameExec::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && m_nMode == kProgramMode &&
      m_rcPicture.contains(event->position().toPoint()))
    Activate();
  QWidget::mouseDoubleClickEvent(event);
}

const QCursor& CGameExec::PanelCursor() {
  static QCursor* cursor = nullptr;
  if (cursor) return *cursor;
  cursor = new QCursor(Qt::ArrowCursor);
  // Cursors go before the application object does.
  qAddPostRoutine([] {
    delete cursor;
    cursor = nullptr;
  });
  const platform::ResourceBytes bytes = vlplay::Module().FindResource("cursor", IDC_PANEL_CURSOR);
  if (!bytes || bytes.size < 22) return *cursor;
  const QByteArray data =
      QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data), int(bytes.size));
  // The file names its hot spot where an icon file keeps planes and bit count.
  const int hotX = quint8(data[10]) | quint8(data[11]) << 8;
  const int hotY = quint8(data[12]) | quint8(data[13]) << 8;
  QByteArray asIcon(data.constData(), data.size());
  asIcon[2] = 1;  // read it as an icon file: the image data are the same
  const QList<QImage> images = vlplay::DecodeDibIconFile(asIcon);
  if (!images.isEmpty()) *cursor = QCursor(QPixmap::fromImage(images.front()), hotX, hotY);
  return *cursor;
}

void CGameExec::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (!m_strCaption.isEmpty() && !m_bFocused) {
    m_bFocused = TRUE;
    update(m_rcFocus);
  }
}

void CGameExec::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  if (m_bFocused) {
    m_bFocused = FALSE;
    update(m_rcFocus);
  }
}

void CGameExec::PostKeyToParent(QKeyEvent* event) {
  event->accept();
  QWidget* parent = parentWidget();
  if (!parent) return;
  QCoreApplication::postEvent(
      parent, new QKeyEvent(event->type(), event->key(), event->modifiers(), event->text(),
                            event->isAutoRepeat(), ushort(event->count())));
}

void CGameExec::keyPressEvent(QKeyEvent* event) {
  // Return on the focused panel does what the mouse does on its picture (a remote's
  // OK arrives as Return): opens the category, starts the program.
  const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (isReturn && m_bFocused && !m_pCaptionEdit && !event->isAutoRepeat()) {
    event->accept();
    Activate();
    return;
  }
  PostKeyToParent(event);
}
void CGameExec::keyReleaseEvent(QKeyEvent* event) { PostKeyToParent(event); }

void CGameExec::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::EnabledChange) return;
  m_bEnabled = isEnabled();
  repaint(m_rcKey);
}

// ---- the caption editor -------------------------------------------------------------

void CGameExec::OpenCaptionEdit() {
  auto* edit = new CCaptionEdit(this);
  tessel41::SetDlgCtrlID(edit, int(IDC_CAPTION_EDIT));
  edit->setGeometry(m_rcCaption);
  edit->setFont(m_font);
  edit->SetCaption(m_strCaption);
  m_pCaptionEdit = edit;
  connect(edit, &CCaptionEdit::editFinished, this, &CGameExec::EndCaptionEdit);
  edit->show();
  edit->setFocus(Qt::MouseFocusReason);
}

void CGameExec::EndCaptionEdit(const QString& text, bool accepted) {
  if (CCaptionEdit* edit = m_pCaptionEdit) {
    edit->hide();
    edit->deleteLater();  // the signal comes from inside the editor's own handler
  }
  m_pCaptionEdit = nullptr;
  if (accepted && text != m_strCaption && m_pDocument) {
    m_strCaption = text;
    // What the catalogue holds now: the new name, or the old one after a refusal.
    if (m_nMode == kProgramMode) {
      m_pDocument->RenameProgram(m_nIndex, text);
      m_strCaption = m_pDocument->GetProgramTitle(m_nIndex);
    } else {
      m_pDocument->RenameCategory(UINT(m_nIndex), text);
      m_strCaption = m_pDocument->GetCategoryName(UINT(m_nIndex));
    }
  }
  RedrawParts();
}
