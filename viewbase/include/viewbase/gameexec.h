#pragma once
// CGameExec: the large picture panel of the start screen (one per category, mode 0)
// and of the programs view (one per program of the current category, mode 1). It
// draws a card on the panel background: a sunk picture frame, the program's picture
// or the category's collage, the caption with a shadow, the Windows / MS-DOS icon (a
// Linux program's own icon) and the coloured key disc of the remote. A click,
// double-click or the coloured key opens the category or starts the program; a click
// on the caption of the focused panel edits it in place and renames the category or
// program.
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QCursor>
#include <QWidget>
#include <memory>

#include "platform/module.h"
#include "platform/win32.h"

#include "viewbase/captionedit.h"
class CDIB;
class CVlplayDoc;
class IAppFrame;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QPainter;

class CGameExec : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCategoryMode = 0;
  static constexpr int kProgramMode = 1;

  // Loads the key disc (bitmap keyBitmapId), the shared default picture (206) and
  // the picture from pictureFile (a DOS path); in category mode also the collage and
  // its blank card (274). A panel whose key disc or default picture did not load is
  // not created (IsCreated is FALSE and Create fails). The panel asks frame (not
  // owned; it outlives the panel) to open the category or start the program.
  CGameExec(int index, const QString& caption, const QString& pictureFile, UINT keyBitmapId,
            CVlplayDoc* document, IAppFrame& frame, CDIB* background, int mode);
  ~CGameExec() override;
  CGameExec(const CGameExec&) = delete;
  CGameExec& operator=(const CGameExec&) = delete;

  // Makes the panel a hidden child of parent with control id id (its index), sized
  // to the background, and lays out its parts; in program mode reads the program's
  // kind and installed state. FALSE when construction failed or there is no
  // background.
  BOOL Create(QWidget* parent, int id);
  BOOL IsCreated() const { return m_bCreated; }

  // Opens the category (mode 0) or starts the program (mode 1).
  void Activate();
  // Re-reads caption and picture from the document; with setIndex, index becomes
  // the panel's index and control id. The collage is not rebuilt.
  void Reload(int index, BOOL setIndex);
  // Repaints the icon, picture, caption and key rectangles.
  void RedrawParts();
  // Category mode: rebuilds the collage from the category's first four programs.
  void RefreshCollage();
  // Gives the panel a new caption (a category renamed elsewhere) and repaints it.
  void SetCaption(const QString& caption);

  int GetIndex() const { return m_nIndex; }
  int GetMode() const { return m_nMode; }  // for tests
  QString GetCaption() const { return m_strCaption; }
  BOOL IsInstalled() const { return m_bInstalled; }  // for tests
  BOOL IsWindows() const { return m_bIsWindows; }  // for tests
  // A Linux program: its own icon stands where a Windows or MS-DOS program's kind is
  // shown, and on the default picture.
  BOOL IsLinux() const { return m_bIsLinux; }  // for tests
  BOOL HasNoPicture() const { return m_bNoPicture; }  // for tests
  BOOL IsFocused() const { return m_bFocused; }  // for tests
  const CDIB* GetPicture() const { return m_pPicture; }
  // A PNG, JPEG or WebP picture: its path, and the image as last drawn (null until
  // it is drawn, and when the file was refused).
  const QString& GetImagePath() const { return m_strImagePath; }
  const QImage& GetImage() const { return m_image; }
  // The collage cell's picture (0 to 3), or null where the cell shows an icon.
  const CDIB* GetCollagePicture(int cell) const;  // for tests
  // The cell's image picture as last drawn (null when it has none or it was refused).
  // For tests.
  QImage GetCollageImage(int cell) const { return cell >= 0 && cell < 4 ? m_collageImages[cell] : QImage(); }
  // The in-place editor while it is open, else null.
  CCaptionEdit* GetCaptionEdit() const { return m_pCaptionEdit; }  // for tests

  QRect GetIconRect() const { return m_rcIcon; }  // for tests
  QRect GetPictureRect() const { return m_rcPicture; }
  QRect GetKeyRect() const { return m_rcKey; }  // for tests
  QRect GetCaptionRect() const { return m_rcCaption; }
  QRect GetFocusRect() const { return m_rcFocus; }  // for tests
  // The top-left corners of the four collage cells (cell 0 is the first program) and
  // their common size.
  QRect GetCollageCell(int cell) const;

  // The application's not-installed overlay (bitmap 271), stretched over the picture
  // of a program that is not installed with AND. The application object owns it and
  // sets it here, null when it did not load (a panel then draws no overlay: a new,
  // unloaded bitmap is black and would blacken the picture). Until one is set, the
  // panels load bitmap 271 of the program themselves the first time they need it.
  static void SetNotInstalledBitmap(CDIB* overlay);
  static CDIB* NotInstalledBitmap();
  // Bitmap 271 of a module, or null when the module has none or it does not load.
  static std::unique_ptr<CDIB> LoadNotInstalledBitmap(platform::HINSTANCE module);
  // The panels' mouse pointer: cursor resource 210, else the arrow. Read once for
  // the process; every panel shows it.
  static const QCursor& PanelCursor();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  // A program card takes one picture file dropped from the desktop as its title's
  // picture (a copy kept by Playmoor), and one disc image file as its title's disc
  // (viewbase/discimagefile.h).
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The one local picture or disc image file the drag carries, or empty.
  QString DroppedFile(const QMimeData* data) const;
  void Layout();
  void LoadPicture(const QString& file);
  void LoadCollage();
  void FreeCollage();
  void OpenCaptionEdit();
  void EndCaptionEdit(const QString& text, bool accepted);
  void PostKeyToParent(QKeyEvent* event);
  void DrawFrame(QPainter& dc) const;
  void DrawCaption(QPainter& dc) const;
  void DrawCollage(QPainter& dc) const;
  void DrawFocus(QPainter& dc) const;

  int m_nIndex;
  int m_nMode;
  QString m_strCaption;
  CVlplayDoc* m_pDocument;
  IAppFrame& m_frame;
  CDIB* m_pBackground;
  std::unique_ptr<CDIB> m_pKeyBitmap;
  std::shared_ptr<CDIB> m_pDefaultPicture;  // shared by every panel alive
  CDIB* m_pPicture = nullptr;               // owned, or the default picture
  std::unique_ptr<CDIB> m_pOwnPicture;
  BOOL m_bNoPicture = FALSE;
  // An image picture, decoded at the size it is drawn (see viewbase/pictureimage.h).
  QString m_strImagePath;
  QImage m_image;
  // Makes m_image for the picture rectangle at this scale; FALSE when it is refused.
  bool EnsureImage(qreal devicePixelRatio);
  BOOL m_bInstalled = TRUE;
  BOOL m_bIsWindows = TRUE;
  BOOL m_bIsLinux = FALSE;
  QIcon m_linuxIcon;  // LoadProgramIcon of a Linux program, read with its kind
  void ReadLinuxIcon();
  BOOL m_bEnabled = TRUE;
  BOOL m_bFocused = FALSE;
  QPointer<CCaptionEdit> m_pCaptionEdit;
  QFont m_font;
  std::unique_ptr<CDIB> m_pCollagePictures[4];
  QIcon m_collageIcons[4];
  // Cells whose program has a PNG, JPEG or WebP picture: decoded when drawn (a
  // refused one is forgotten, and the cell shows the blank card).
  mutable QString m_collageImagePaths[4];
  mutable QImage m_collageImages[4];
  std::unique_ptr<CDIB> m_pPlaceholder;
  BOOL m_bCreated = FALSE;
  QRect m_rcIcon, m_rcPicture, m_rcKey, m_rcCaption, m_rcFocus;
};
