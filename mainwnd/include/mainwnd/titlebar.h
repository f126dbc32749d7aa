#pragma once
// CTitleBar: the frame's top bar. A tiled texture, the logo, the caption in large
// bold italic Arial with a drop shadow, and at the right the help button and the
// "&Contents" button. Its buttons run their commands through the frame's route.
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include "platform/win32.h"
#include "tessel41/dib.h"

#include "viewbase/dibbutton.h"
class CCommandRoute;
class QPaintEvent;
class QResizeEvent;

class CTitleBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kControlId = 1000;

  explicit CTitleBar(CCommandRoute* route);
  ~CTitleBar() override;

  // Loads the texture (FALSE when it does not load) and the logo, creates the help
  // button with the help command and places the bar in parent. The template is the
  // empty bar template: it adds no controls.
  BOOL Create(QWidget* parent, const QString& caption, UINT logoId, UINT templateId,
              UINT helpCommand);
  // Replaces any "&Contents" button with a new one for the command; on failure
  // there is none.
  void CreateContentsButton(QWidget* parent, UINT command, UINT normal, UINT pressed,
                            UINT focused, UINT disabled);
  // The button stays visible; its disabled bitmap shows the disabled state.
  void EnableContents(BOOL enable);
  void SetCaption(const QString& text);

  QString GetCaption() const { return m_caption; }
  // Height of the texture: the bar's height.
  int BarHeight() const { return m_background.GetHeight(); }
  QRect GetLogoRect() const { return m_logoRect; }  // for tests
  // Where the caption is drawn (its shadow 4 pixels right and down of it).
  QRect GetCaptionRect() const;
  const QFont& GetCaptionFont() const { return m_font; }  // for tests
  CDIBButton* GetHelpButton() const { return m_pHelp; }  // for tests
  CDIBButton* GetContentsButton() const { return m_pContents; }  // for tests

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceButtons();

  CCommandRoute* m_pRoute;
  CDIB m_background;
  CDIB m_logo;
  QFont m_font;
  QString m_caption;
  QRect m_logoRect;
  int m_captionLeft = 0;
  int m_captionRight = 0;
  QPointer<CDIBButton> m_pHelp;
  QPointer<CDIBButton> m_pContents;
};
