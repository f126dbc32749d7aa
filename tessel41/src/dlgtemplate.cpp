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

}  // namespace tessel41
