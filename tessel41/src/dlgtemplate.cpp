#include "tessel41/dlgtemplate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <map>
#include <utility>

#include "tessel41/buttonex.h"
#include "tessel41/dib.h"

namespace tessel41 {
namespace {

constexpr char kBaseUnitsProperty[] = "vlDlgBaseUnits";

std::map<std::pair<HINSTANCE, UINT>, const DialogTemplate*>& Templates() {
  static std::map<std::pair<HINSTANCE, UINT>, const DialogTemplate*> table;
  return table;
}

ClassIdControlFactory& Factory() {
  static ClassIdControlFactory factory;
  return factory;
}

int MulDiv(int a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

bool IsClassId(const QString& cls) { return cls.startsWith(QLatin1Char('{')) && cls.endsWith('}'); }

// "#<id>" as a resource ordinal; 0 when the text is not one.
UINT ResourceOrdinal(const QString& text) {
  if (!text.startsWith(QLatin1Char('#'))) return 0;
  bool ok = false;
  const UINT id = text.mid(1).toUInt(&ok);
  return ok ? id : 0;
}

// Win32 statics and buttons use '&' for the mnemonic and "&&" for a literal '&'.
// Widgets without a buddy show the text with the marker removed.
QString StripMnemonic(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size())
      ++i;
    else if (text[i] == QLatin1Char('&'))
      continue;
    out += text[i];
  }
  return out;
}

// The platform's group box: an etched frame with its title set into the top line;
// inside, the dialog's background shows untouched.
class GroupBox : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QFontMetrics fm(font());
    const QString title = StripMnemonic(this->title());
    const int top = fm.height() / 2;
    const QRect frame = rect().adjusted(0, top, -1, -1);
    const int textLeft = 6;
    const int textWidth = title.isEmpty() ? 0 : fm.horizontalAdvance(title) + 4;
    p.save();
    if (textWidth) {
      QRegion clip(rect());
      clip -= QRegion(textLeft, 0, textWidth, fm.height());
      p.setClipRegion(clip);
    }
    const QColor dark = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    p.setPen(dark);
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.setPen(light);
    p.drawRect(frame.adjusted(1, 1, 0, 0));
    p.restore();
    if (textWidth) {
      p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                               QPalette::WindowText));
      p.drawText(QRect(textLeft + 2, 0, textWidth, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                 title);
    }
  }
};

QPixmap LoadIcon(HINSTANCE module, UINT id) {
  QPixmap pm;
  if (!module || !id) return pm;
  const platform::ResourceBytes bytes = module->FindResource("icon", id);
  if (bytes) pm.loadFromData(bytes.data, static_cast<uint>(bytes.size), "ICO");
  return pm;
}

QPixmap LoadBitmap(HINSTANCE module, UINT id) {
  if (!module || !id) return {};
  CDIB dib;
  if (!dib.Load(module, id)) return {};
  return QPixmap::fromImage(dib.GetImage());
}

QWidget* MakeButton(const DialogItemTemplate& item, const QString& text, QWidget* parent) {
  const DWORD type = item.style & BS_TYPEMASK;
  switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
      auto* box = new QCheckBox(text, parent);
      box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
      return box;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
      auto* radio = new QRadioButton(text, parent);
      radio->setAutoExclusive(false);  // grouped by WS_GROUP runs, below
      return radio;
    }
    case BS_GROUPBOX: {
      // A group box is only a frame with a title; its "contents" are siblings that
      // come after it, so it must not take their mouse input.
      auto* group = new GroupBox(text, parent);
      group->setAttribute(Qt::WA_TransparentForMouseEvents);
      group->setFocusPolicy(Qt::NoFocus);
      return group;
    }
    default: {
      auto* button = new QPushButton(text, parent);
      button->setDefault(type == BS_DEFPUSHBUTTON);
      return button;
    }
  }
}

QWidget* MakeStatic(const DialogItemTemplate& item, const QString& text, QWidget* parent,
                    HINSTANCE module) {
  const DWORD type = item.style & SS_TYPEMASK;
  auto* label = new QLabel(parent);
  label->setFocusPolicy(Qt::NoFocus);
  label->setTextFormat(Qt::PlainText);
  if (type == SS_ICON || type == SS_BITMAP) {
    const UINT ordinal = ResourceOrdinal(text);
    const QPixmap pm = type == SS_ICON ? LoadIcon(module, ordinal) : LoadBitmap(module, ordinal);
    if (!pm.isNull()) label->setPixmap(pm);
    label->setAlignment((item.style & SS_CENTERIMAGE) ? Qt::AlignCenter
                                                      : Qt::AlignLeft | Qt::AlignTop);
  } else if (type >= 0x4 && type <= 0x9) {
    // Rectangles and frames in the window colours.
    label->setFrameStyle(type >= SS_BLACKFRAME ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    if (type < SS_BLACKFRAME) {
      label->setAutoFillBackground(true);
      QPalette pal = label->palette();
      pal.setColor(QPalette::Window, type == 0x4 ? Qt::black : type == 0x5 ? Qt::gray : Qt::white);
      label->setPalette(pal);
    }
  } else if (type >= 0x10 && type <= 0x12) {
    label->setFrameStyle((type == 0x10   ? QFrame::HLine
                          : type == 0x11 ? QFrame::VLine
                                         : QFrame::Box) |
                         QFrame::Sunken);
  } else {
    label->setText(text);
    Qt::Alignment align = Qt::AlignTop;
    align |= type == SS_CENTER  ? Qt::AlignHCenter
             : type == SS_RIGHT ? Qt::AlignRight
                                : Qt::AlignLeft;
    if (item.style & SS_CENTERIMAGE) align = (align & ~Qt::AlignTop) | Qt::AlignVCenter;
    label->setAlignment(align);
    label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
  }
  if (item.style & SS_SUNKEN) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return label;
}

QWidget* MakeEdit(const DialogItemTemplate& item, const QString& text, QWidget* parent) {
  const bool framed = (item.style & WS_BORDER) || (item.exStyle & WS_EX_CLIENTEDGE);
  if (item.style & ES_MULTILINE) {
    auto* edit = new QPlainTextEdit(text, parent);
    edit->setReadOnly(item.style & ES_READONLY);
    edit->setFrameStyle(framed ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
    edit->setVerticalScrollBarPolicy((item.style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                               : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy((item.style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                 : Qt::ScrollBarAlwaysOff);
    edit->setLineWrapMode((item.style & (WS_HSCROLL | ES_AUTOHSCROLL))
                              ? QPlainTextEdit::NoWrap
                              : QPlainTextEdit::WidgetWidth);
    edit->setTabChangesFocus(true);
    return edit;
  }
  auto* edit = new QLineEdit(text, parent);
  edit->setFrame(framed);
  edit->setReadOnly(item.style & ES_READONLY);
  if (item.style & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
  if (item.style & ES_CENTER) edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  if (item.style & ES_RIGHT) edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (item.style & ES_NUMBER)
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
  return edit;
}

QStringList InitStrings(const DialogItemTemplate& item) {
  if (!item.initData) return {};
  return QString::fromUtf8(item.initData).split(QLatin1Char('\n'));
}

QWidget* MakeCombo(const DialogItemTemplate& item, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setEditable((item.style & 0x3) != CBS_DROPDOWNLIST);
  QStringList strings = InitStrings(item);
  if (item.style & CBS_SORT) strings.sort(Qt::CaseInsensitive);
  combo->addItems(strings);
  combo->setCurrentIndex(-1);  // nothing chosen until the program picks an item
  return combo;
}

QWidget* MakeList(const DialogItemTemplate& item, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->addItems(InitStrings(item));
  list->setSortingEnabled(item.style & LBS_SORT);
  list->setVerticalScrollBarPolicy((item.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                             : Qt::ScrollBarAlwaysOff);
  list->setHorizontalScrollBarPolicy((item.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                               : Qt::ScrollBarAlwaysOff);
  if (!(item.style & WS_BORDER) && !(item.exStyle & WS_EX_CLIENTEDGE))
    list->setFrameStyle(QFrame::NoFrame);
  return list;
}

QWidget* MakeClassIdControl(const QString& clsid, QWidget* parent, int id) {
  QWidget* w = nullptr;
  if (const ClassIdControlFactory& factory = Factory()) {
    w = factory(clsid, parent, id);
    if (w && w->parentWidget() != parent) w->setParent(parent);
  }
  // No factory or a failed creation: an empty placeholder keeps the layout.
  return w ? w : new QWidget(parent);
}

bool IsPushButton(const QWidget* w) {
  const DWORD low = GetWindowStyle(w) & 0xFF;
  return GetWindowClass(w).compare(QLatin1String("Button"), Qt::CaseInsensitive) == 0 &&
         (low == BS_PUSHBUTTON || low == BS_DEFPUSHBUTTON) && qobject_cast<const QPushButton*>(w);
}

bool RowsOverlap(const QRect& a, const QRect& b) { return a.top() <= b.bottom() && b.top() <= a.bottom(); }

// Widens the push buttons among made whose captions do not fit beside the remote's
// disc. Rows of buttons (overlapping vertically) grow into the free room on either
// side, the larger first, keeping a gap of four dialog units to their neighbours; what
// does not fit there pushes the controls to the row's right along and widens the
// dialog by as much. Buttons of one column (same left edge and width) keep one width.
void FitButtonCaptions(QWidget* dialog, const std::vector<QWidget*>& made, const QSize& base) {
  struct Fit {
    QWidget* w;
    QRect r;
    int need;
  };
  std::vector<Fit> fits;
  for (QWidget* w : made) {
    auto* button = qobject_cast<QPushButton*>(w);
    if (!IsPushButton(w) || button->text().isEmpty()) continue;
    fits.push_back({w, w->geometry(), std::max(w->width(), ButtonWidthFor(button->text(), true))});
  }
  for (Fit& a : fits)
    for (const Fit& b : fits)
      if (a.r.left() == b.r.left() && a.r.width() == b.r.width()) a.need = std::max(a.need, b.need);

  std::sort(fits.begin(), fits.end(), [](const Fit& a, const Fit& b) { return a.r.top() < b.r.top(); });
  const int gap = MulDiv(4, base.width(), 4);
  // Rooms are measured in the dialog as laid out, so that the rows of a column fit alike.
  const int laidOut = dialog->width();
  int width = laidOut;
  for (std::size_t first = 0; first < fits.size();) {
    // One row: the buttons that reach into the band of the ones before them.
    QRect band = fits[first].r;
    std::size_t end = first + 1;
    while (end < fits.size() && RowsOverlap(band, fits[end].r)) band |= fits[end++].r;
    std::vector<Fit*> row;
    int grow = 0;
    for (std::size_t i = first; i < end; ++i) {
      row.push_back(&fits[i]);
      grow += fits[i].need - fits[i].r.width();
    }
    first = end;
    if (grow <= 0) continue;
    std::sort(row.begin(), row.end(), [](const Fit* a, const Fit* b) { return a->r.left() < b->r.left(); });
    const auto inRow = [&row](const QWidget* w) {
      return std::any_of(row.begin(), row.end(), [w](const Fit* f) { return f->w == w; });
    };

    // The free room on either side, up to the nearest control in the band or the edge.
    int leftEdge = 0, rightEdge = laidOut;
    for (QWidget* w : made) {
      const QRect g = w->geometry();
      if (inRow(w) || !RowsOverlap(g, band)) continue;
      if (g.right() < band.left()) leftEdge = std::max(leftEdge, g.right() + 1);
      if (g.left() > band.right()) rightEdge = std::min(rightEdge, g.left());
    }
    const int leftRoom = std::max(0, band.left() - leftEdge - gap);
    const int rightRoom = std::max(0, rightEdge - (band.right() + 1) - gap);
    int toLeft, toRight;
    if (leftRoom >= rightRoom) {
      toLeft = std::min(grow, leftRoom);
      toRight = std::min(grow - toLeft, rightRoom);
    } else {
      toRight = std::min(grow, rightRoom);
      toLeft = std::min(grow - toRight, leftRoom);
    }
    const int pushed = grow - toLeft - toRight;

    // The row again, from its new left edge, with its own gaps between the buttons.
    int x = band.left() - toLeft;
    int prevRight = band.left();
    for (Fit* f : row) {
      x += f->r.left() - prevRight;
      prevRight = f->r.right() + 1;
      f->w->setGeometry(x, f->r.top(), f->need, f->r.height());
      x += f->need;
    }
    if (pushed <= 0) continue;
    int oldRight = band.right() + 1, newRight = x;
    for (QWidget* w : made) {
      const QRect g = w->geometry();
      if (inRow(w) || !RowsOverlap(g, band) || g.left() <= band.right()) continue;
      oldRight = std::max(oldRight, g.right() + 1);
      w->move(g.left() + pushed, g.top());
      newRight = std::max(newRight, g.right() + 1 + pushed);
    }
    width = std::max(width, newRight + std::max(0, laidOut - oldRight));
  }
  if (width > dialog->width()) dialog->resize(width, dialog->height());
}

}  // namespace

void RegisterDialogTemplates(HINSTANCE module, std::initializer_list<const DialogTemplate*> tpls) {
  for (const DialogTemplate* t : tpls)
    if (t) Templates()[{module, t->id}] = t;
}

void UnregisterDialogTemplates(HINSTANCE module) {
  auto& table = Templates();
  for (auto it = table.begin(); it != table.end();)
    it = it->first.first == module ? table.erase(it) : std::next(it);
}

const DialogTemplate* FindDialogTemplate(HINSTANCE module, UINT id) {
  auto& table = Templates();
  auto it = table.find({module, id});
  return it == table.end() ? nullptr : it->second;
}

UINT DialogTemplateIdFromName(const QString& name) {
  bool ok = false;
  const UINT id = (name.startsWith(QLatin1Char('#')) ? name.mid(1) : name).toUInt(&ok);
  return ok ? id : 0;
}

void SetClassIdControlFactory(ClassIdControlFactory factory) { Factory() = std::move(factory); }

QFont DialogFont(const QString& faceName, int pointSize) {
  // The classic dialog faces are not installed here; Arial (metric-compatible through
  // fontconfig) has the same widths, so layouts in dialog units keep their proportions.
  QString face = faceName.isEmpty() ? QStringLiteral("MS Sans Serif") : faceName;
  const QString lower = face.toLower();
  if (lower == "ms sans serif" || lower == "ms shell dlg" || lower == "ms shell dlg 2" ||
      lower == "helv" || lower == "system")
    face = QStringLiteral("Arial");
  QFont font(face);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(MulDiv(pointSize > 0 ? pointSize : 8, 96, 72));
  return font;
}

QFont DialogFont(const DialogTemplate& tpl) {
  return DialogFont(QString::fromUtf8(tpl.faceName ? tpl.faceName : ""), tpl.pointSize);
}

QSize DialogBaseUnits(const QFont& font) {
  const QFontMetrics fm(font);
  const int width =
      fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  const int avg = (width / 26 + 1) / 2;
  return QSize(avg > 0 ? avg : 1, fm.ascent() + fm.descent());
}

QRect MapDialogRect(const QRect& dlu, const QSize& base) {
  return QRect(MulDiv(dlu.x(), base.width(), 4), MulDiv(dlu.y(), base.height(), 8),
               MulDiv(dlu.width(), base.width(), 4), MulDiv(dlu.height(), base.height(), 8));
}

QSize DialogBaseUnitsOf(const QWidget* dialog) {
  if (!dialog) return DialogBaseUnits(DialogFont(QString(), 8));
  const QVariant v = dialog->property(kBaseUnitsProperty);
  return v.isValid() ? v.toSize() : DialogBaseUnits(dialog->font());
}

QWidget* CreateDialogItem(const DialogItemTemplate& item, QWidget* parent, const QSize& base,
                          HINSTANCE module) {
  const QString cls = QString::fromLatin1(item.className ? item.className : "");
  const QString text = QString::fromUtf8(item.text ? item.text : "");
  const QString lower = cls.toLower();
  QWidget* w = nullptr;
  if (lower == "button") {
    w = MakeButton(item, text, parent);
  } else if (lower == "static") {
    w = MakeStatic(item, text, parent, module);
  } else if (lower == "edit") {
    w = MakeEdit(item, text, parent);
  } else if (lower == "combobox") {
    w = MakeCombo(item, parent);
  } else if (lower == "listbox") {
    w = MakeList(item, parent);
  } else if (lower == "scrollbar") {
    w = new QScrollBar((item.style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
  } else if (lower == "msctls_trackbar32") {
    auto* slider = new QSlider((item.style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    slider->setTickPosition((item.style & TBS_NOTICKS) ? QSlider::NoTicks : QSlider::TicksBelow);
    w = slider;
  } else if (lower == "msctls_progress32") {
    auto* bar = new QProgressBar(parent);
    bar->setOrientation((item.style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    w = bar;
  } else if (lower == "systabcontrol32") {
    auto* tabs = new QTabBar(parent);
    tabs->setDrawBase(false);
    tabs->setExpanding(false);
    w = tabs;
  } else if (IsClassId(cls)) {
    w = MakeClassIdControl(cls, parent, item.id);
  } else {
    w = new QWidget(parent);  // a class this system does not know: keep its place
  }

  SetDlgCtrlID(w, item.id);
  w->setProperty(kWndClassProperty, cls);
  SetWindowStyle(w, item.style);
  w->setObjectName(QString::number(item.id));
  w->setFont(parent->font());
  QRect r = MapDialogRect(QRect(item.x, item.y, item.cx, item.cy), base);
  if (lower == "combobox") {
    // The template height of a drop-down combo includes its list; the closed field
    // is as high as its font needs.
    const int field = w->sizeHint().height();
    if ((item.style & 0x3) != CBS_SIMPLE && field < r.height()) r.setHeight(field);
  }
  if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
    // The substitute font runs a little wider than the one the layout was made for:
    // a check box or radio button grows to show its whole label rather than clip it.
    r.setWidth(std::max(r.width(), w->sizeHint().width()));
  }
  w->setGeometry(r);
  w->setEnabled(!(item.style & WS_DISABLED));
  // Tab reaches only controls with WS_TABSTOP; a click still focuses the others, as on
  // the platform. Texts and frames never take the focus.
  if (w->focusPolicy() != Qt::NoFocus && !(item.style & WS_TABSTOP) && lower != "edit" &&
      lower != "combobox" && lower != "listbox")
    w->setFocusPolicy(Qt::ClickFocus);
  w->setVisible(item.style & WS_VISIBLE);
  return w;
}

BOOL BuildDialog(const DialogTemplate& tpl, QWidget* dialog, HINSTANCE module) {
  if (!dialog) return FALSE;
  const QFont font = DialogFont(tpl);
  const QSize base = DialogBaseUnits(font);
  dialog->setFont(font);
  dialog->setProperty(kBaseUnitsProperty, base);
  SetWindowStyle(dialog, tpl.style);
  if (tpl.caption) dialog->setWindowTitle(QString::fromUtf8(tpl.caption));
  const QRect client = MapDialogRect(QRect(0, 0, tpl.cx, tpl.cy), base);
  dialog->resize(client.size());

  std::vector<QWidget*> made;
  made.reserve(tpl.items.size());
  QButtonGroup* radios = nullptr;
  for (const DialogItemTemplate& item : tpl.items) {
    // A group runs from a control with WS_GROUP to the next one; radio buttons of a
    // group exclude each other.
    if (item.style & WS_GROUP) radios = nullptr;
    QWidget* w = CreateDialogItem(item, dialog, base, module);
    if (auto* radio = qobject_cast<QRadioButton*>(w)) {
      if (!radios) radios = new QButtonGroup(dialog);
      radios->addButton(radio);
    }
    made.push_back(w);
  }
  FitButtonCaptions(dialog, made, base);

  // A static text's mnemonic moves the focus to the next control that takes it.
  for (std::size_t i = 0; i < made.size(); ++i) {
    auto* label = qobject_cast<QLabel*>(made[i]);
    if (!label || label->text().isEmpty()) continue;
    const bool prefix = !(GetWindowStyle(label) & SS_NOPREFIX);
    QWidget* buddy = nullptr;
    if (prefix && label->text().contains(QLatin1Char('&'))) {
      for (std::size_t j = i + 1; j < made.size() && !buddy; ++j)
        if (made[j]->focusPolicy() != Qt::NoFocus) buddy = made[j];
    }
    if (buddy) {
      label->setTextFormat(Qt::PlainText);
      label->setBuddy(buddy);
    } else if (prefix) {
      label->setText(StripMnemonic(label->text()));
    }
  }
  return TRUE;
}

QStringList CheckButtonCaptions(const DialogTemplate& tpl, HINSTANCE module) {
  QWidget dialog;
  BuildDialog(tpl, &dialog, module);
  return CheckButtonCaptions(tpl, &dialog);
}

QStringList CheckButtonCaptions(const DialogTemplate& tpl, const QWidget* dialog) {
  QStringList faults;
  if (!dialog) return faults;
  const QSize base = DialogBaseUnitsOf(dialog);
  // Each control with its template rectangle: controls are made in template order.
  const auto children = dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  std::vector<std::pair<QWidget*, QRect>> controls;
  for (std::size_t i = 0; i < tpl.items.size() && i < std::size_t(children.size()); ++i) {
    const DialogItemTemplate& item = tpl.items[i];
    controls.emplace_back(children[qsizetype(i)],
                          MapDialogRect(QRect(item.x, item.y, item.cx, item.cy), base));
  }
  const QString where = QStringLiteral("dialog %1, button %2 \"%3\": ").arg(tpl.id);
  for (const auto& [w, was] : controls) {
    auto* button = qobject_cast<QPushButton*>(w);
    if (!IsPushButton(w) || button->text().isEmpty()) continue;
    const QString at = where.arg(GetDlgCtrlID(w)).arg(button->text());
    const QRect g = w->geometry();
    const int need = ButtonWidthFor(button->text(), true);
    if (g.width() < need)
      faults << at + QStringLiteral("%1 pixels wide, its caption and disc need %2")
                         .arg(g.width())
                         .arg(need);
    if (!dialog->rect().contains(g))
      faults << at + QStringLiteral("reaches past the dialog's edge");
    for (const auto& [other, otherWas] : controls)
      if (other != w && g.intersects(other->geometry()) && !was.intersects(otherWas))
        faults << at + QStringLiteral("runs into control %1").arg(GetDlgCtrlID(other));
  }
  return faults;
}

}  // namespace tessel41
