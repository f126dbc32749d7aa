// contactsheet <out.png>: every resource of every module, the product palette, bevel
// samples, the four discs drawn masked over the textures and a few composed scenes
// (bars with their buttons, program panels) in one picture.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QResource>
#include <algorithm>
#include <cstdio>

#include "tessel41/dib.h"
#include "tessel41/dibpal.h"
#include "tessel41/module.h"
#include "tessel41/staticbitmap.h"
#include "tessel41/theme.h"

namespace {

constexpr int kWidth = 1400;
constexpr int kMargin = 16;

// A flowing layout on one picture: x and y are the top left corner of the next cell, and rowHeight
// is the tallest cell in the current row, with 0 meaning an empty row. The painter is declared
// after the image, so it is destroyed first and never outlives what it paints on.
struct Sheet {
  QImage image{kWidth, 4200, QImage::Format_RGB32};
  QPainter p;
  int x = kMargin, y = kMargin, rowHeight = 0;

  Sheet() {
    image.fill(QColor(58, 40, 24));
    p.begin(&image);
    p.setFont(QFont(QStringLiteral("Arial"), 9));
  }
  void Heading(const QString& text) {
    NewRow();
    p.setPen(QColor(255, 236, 190));
    QFont f = p.font();
    f.setPointSize(14);
    f.setBold(true);
    p.save();
    p.setFont(f);
    p.drawText(kMargin, y + 20, text);
    p.restore();
    y += 32;
  }
  // Leaves y alone when the row is empty, so repeated calls add no blank space. The 24 makes room
  // for the label, whose baseline lies 14 below the cell: a row 43 high moves y down by 67.
  void NewRow() {
    if (rowHeight) y += rowHeight + 24;
    x = kMargin;
    rowHeight = 0;
  }
  // Reserves a cell of w x h, with a label under it; returns its top-left corner.
  QPoint Cell(int w, int h, const QString& label) {
    // Label width is estimated at 6 pixels a character plus 4. A 48 wide cell labelled "131 16x16"
    // (9 characters) therefore takes 58, which keeps the next label from running into it.
    const int labelW = std::max(w, int(label.size()) * 6 + 4);
    if (x + labelW > kWidth - kMargin) NewRow();
    const QPoint at(x, y);
    p.setPen(QColor(230, 214, 180));
    p.drawText(x, y + h + 14, label);
    x += labelW + 16;
    rowHeight = std::max(rowHeight, h);
    return at;
  }
};

// The Qt resource directory of each type serves as the index: its entry names are the ids. A type
// without a directory lists nothing and is passed over.
void DrawModule(Sheet& s, const platform::Module& module, const QString& title) {
  s.Heading(title);
  for (const char* type : {"bitmap", "icon", "cursor"}) {
    QDir dir(QStringLiteral(":/%1/%2").arg(module.Name(), QLatin1String(type)));
    QList<UINT> ids;
    for (const QString& e : dir.entryList()) ids.append(e.toUInt());
    // The directory lists its entries by name, which would put 1000 before 131; sorting the
    // numbers gives id order.
    std::sort(ids.begin(), ids.end());
    for (UINT id : ids) {
      if (QLatin1String(type) == QLatin1String("bitmap")) {
        CDIB dib;
        // A failed load is not skipped. It still gets a cell, marked FAILED in the label, so that
        // a broken resource shows up on the sheet.
        const bool ok = dib.Load(&module, id);
        const int w = dib.GetWidth(), h = dib.GetHeight();
        // Both sides must be 20 or less to be enlarged: 16x15 is drawn at 48x45, while 21x10 stays
        // as it is.
        const int zoom = (w <= 20 && h <= 20) ? 3 : 1;
        const QString label =
            QStringLiteral("%1 %2x%3%4%5")
                .arg(id)
                .arg(w)
                .arg(h)
                .arg(dib.GetCompressionType() == BI_RLE8 ? QStringLiteral(" RLE8") : QString())
                .arg(ok ? QString() : QStringLiteral(" FAILED"));
        const QPoint at = s.Cell(w * zoom, h * zoom, label);
        dib.StretchDraw(&s.p, at.x(), at.y(), w * zoom, h * zoom, 0, 0, w, h, SRCCOPY);
      } else {
        const platform::ResourceBytes res = module.FindResource(type, id);
        const QByteArray bytes(reinterpret_cast<const char*>(res.data), qsizetype(res.size));
        QImage img =
            QImage::fromData(bytes, QLatin1String(type) == QLatin1String("icon") ? "ICO" : "CUR");
        // Second try with the icon reader when the first one gave no image. If this fails too, the
        // label still appears and reads 0x0.
        if (img.isNull()) img = QImage::fromData(bytes, "ICO");
        const int zoom = 2;
        const QPoint at = s.Cell(img.width() * zoom + 8, img.height() * zoom,
                                 QStringLiteral("%1 %2 %3x%4")
                                     .arg(QLatin1String(type))
                                     .arg(id)
                                     .arg(img.width())
                                     .arg(img.height()));
        // On the light texture, as the program shows them.
        QelGetLightDIB()->BitBltTile(&s.p,
                                     QRect(at, QSize(img.width() * zoom + 8, img.height() * zoom)));
        s.p.drawImage(QRect(at.x() + 4, at.y(), img.width() * zoom, img.height() * zoom), img);
      }
    }
  }
}

void DrawTheme(Sheet& s) {
  s.Heading(QStringLiteral("Theme objects"));
  QPoint at = s.Cell(256, 256, QStringLiteral("product palette (CDIBPal::Draw)"));
  // The chart is given a rectangle at 0,0, so the painter's origin is moved to the cell instead.
  // Without the restore every later cell would be shifted as well.
  s.p.save();
  s.p.translate(at);
  s.p.setPen(Qt::black);
  const QRect chart(0, 0, 256, 256);
  QelGetPalette()->Draw(&s.p, &chart, FALSE);
  s.p.restore();

  // Bevels over the dark and light textures.
  at = s.Cell(520, 256, QStringLiteral("edges 5/10/6, counts 1 and 2, inner"));
  QelGetLightDIB()->BitBltTile(&s.p, QRect(at, QSize(520, 256)));
  struct Edge {
    UINT type;
    int count;
    BOOL inner;
    const char* name;
  };
  const Edge edges[] = {{EDGE_RAISED, 1, 0, "raised 1"}, {EDGE_RAISED, 2, 0, "raised 2"},
                        {EDGE_SUNKEN, 1, 0, "sunken 1"}, {EDGE_SUNKEN, 1, 1, "sunken 1 inner"},
                        {EDGE_SUNKEN, 2, 0, "sunken 2"}, {EDGE_ETCHED, 1, 0, "etched"}};
  for (int i = 0; i < 6; ++i) {
    // Three columns 168 apart and two rows 120 apart: sample 4 falls in column 1, row 1, at
    // 180,136 within the cell.
    const QRect r(at.x() + 12 + (i % 3) * 168, at.y() + 16 + (i / 3) * 120, 150, 80);
    QelGetDarkDIB()->BitBltTile(&s.p, r);
    CPaintDCEx::DrawColorEdge(&s.p, &r, edges[i].type, edges[i].count, QelGet3DShading(),
                              edges[i].inner);
    s.p.setPen(Qt::black);
    s.p.drawText(r, Qt::AlignCenter, QString::fromLatin1(edges[i].name));
  }

  // The discs masked over the textures, one to one and enlarged.
  CStaticBitmap* discs[] = {QelGetRedNipple(), QelGetGreenNipple(), QelGetYellowNipple(),
                            QelGetBlueNipple()};
  at = s.Cell(200, 256, QStringLiteral("discs, masked (x1 and x6)"));
  QelGetLightDIB()->BitBltTile(&s.p, QRect(at, QSize(200, 60)));
  QelGetDarkDIB()->BitBltTile(&s.p, QRect(at + QPoint(0, 60), QSize(200, 40)));
  for (int i = 0; i < 4; ++i) {
    discs[i]->Draw(at + QPoint(14 + i * 46, 22), &s.p);
    discs[i]->Draw(at + QPoint(14 + i * 46, 72), &s.p);
  }
  QImage big(4 * 20, 20, QImage::Format_RGB32);
  {
    // This painter ends with its block, so the strip is finished before it is scaled up below.
    QPainter bp(&big);
    QelGetToolbarDIB()->BitBltTile(&bp, big.rect());
    for (int i = 0; i < 4; ++i) discs[i]->Draw(QPoint(2 + i * 20, 2), &bp);
  }
  s.p.drawImage(QRect(at.x(), at.y() + 110, 200, 50), big.scaled(200, 50));

  // A button-like sample with a caption and blip, on the dark face.
  at = s.Cell(300, 120, QStringLiteral("button faces (dark texture, raised / sunken)"));
  for (int i = 0; i < 2; ++i) {
    const QRect r(at.x(), at.y() + i * 60, 300, 48);
    QelGetDarkDIB()->BitBltTile(&s.p, r);
    CPaintDCEx::DrawColorEdge(&s.p, &r, i ? EDGE_SUNKEN : EDGE_RAISED, 1, QelGet3DShading(), 0);
    discs[i + 1]->Draw(QPoint(r.x() + 11, r.y() + (48 - 15) / 2), &s.p);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(16);
    s.p.save();
    s.p.setFont(f);
    s.p.setPen(Qt::black);
    // The left edge moves in by 26 to clear the disc, and the caption is centred in what remains,
    // not in the whole face.
    s.p.drawText(r.adjusted(26, 0, 0, 0), Qt::AlignCenter,
                 i ? QStringLiteral("Cancel") : QStringLiteral("OK"));
    s.p.restore();
  }
}

void DrawScenes(Sheet& s, const platform::Module& vlplay) {
  s.Heading(QStringLiteral("Composed: title bar, programs view panels, button bar"));
  // The caller owns each bitmap this returns and has to delete it. The result of Load is not
  // checked here.
  auto load = [&](UINT id) {
    auto* d = new CDIB;
    d->Load(&vlplay, id);
    return d;
  };
  const int W = 632 * 2 / 2;
  QPoint at = s.Cell(W, 43, QStringLiteral("title bar 131 + logo 133 + Contents 237 + help 241"));
  CDIB* title = load(131);
  title->BitBltTile(&s.p, QRect(at, QSize(W, 43)));
  CDIB* logo = load(133);
  logo->Draw(&s.p, at.x() + logo->GetWidth() / 2, at.y() + (43 - logo->GetHeight()) / 2);
  QFont tf(QStringLiteral("Arial"));
  tf.setPixelSize(43 * 6 / 8);
  tf.setBold(true);
  tf.setItalic(true);
  s.p.save();
  s.p.setFont(tf);
  // The logo starts half its width in, so twice its width leaves another half as the gap: a logo
  // 40 wide covers 20 to 60 and the caption starts at 80.
  const int capLeft = at.x() + logo->GetWidth() * 2;
  s.p.setPen(Qt::black);
  // The black copy, 4 pixels down and right, is the shadow and has to be drawn before the light
  // text that covers it.
  s.p.drawText(QRect(capLeft + 4, at.y() + 4, 300, 43), Qt::AlignVCenter,
               QStringLiteral("Playmoor"));
  s.p.setPen(QColor(255, 255, 248));
  s.p.drawText(QRect(capLeft, at.y(), 300, 43), Qt::AlignVCenter, QStringLiteral("Playmoor"));
  s.p.restore();
  CDIB* help = load(241);
  CDIB* contents = load(237);
  // The buttons are placed from the right edge: help first, half its height in, then contents to
  // the left of it.
  const int hx = at.x() + W - help->GetWidth() - help->GetHeight() / 2;
  help->Draw(&s.p, hx, at.y() + (43 - help->GetHeight()) / 2);
  contents->Draw(&s.p, hx - contents->GetHeight() / 4 - contents->GetWidth(),
                 at.y() + (43 - contents->GetHeight()) / 2);

  // Two scenes 632 wide could fit side by side on the page, so the row is ended by hand to keep
  // them stacked.
  s.NewRow();
  at = s.Cell(
      W, 300,
      QStringLiteral("light backdrop with four panels 132 (installed, not installed with 271)"));
  QelGetLightDIB()->BitBltTile(&s.p, QRect(at, QSize(W, 300)));
  CDIB* panel = load(132);
  CDIB* picture = load(206);
  CDIB* overlay = load(271);
  const UINT keys[] = {178, 180, 181, 179};
  for (int i = 0; i < 4; ++i) {
    const QPoint o = at + QPoint(8 + i * 156, 10);
    panel->Draw(&s.p, o.x(), o.y());
    picture->StretchDraw(&s.p, o.x() + 12, o.y() + 46, 124, 156, 0, 0, 124, 156);
    if (i == 3)
      overlay->StretchDraw(&s.p, o.x() + 12, o.y() + 46, 124, 156, 0, 0, 124, 156, SRCAND);
    CDIB key;
    key.Load(&vlplay, keys[i]);
    if (i != 3) key.Draw(&s.p, o.x() + 128, o.y() + 260);
    QFont cf(QStringLiteral("Arial"));
    cf.setPixelSize(18);
    cf.setBold(true);
    s.p.save();
    s.p.setFont(cf);
    const QRect cap(o.x() + 12, o.y() + 220, 106, 54);
    s.p.setPen(Qt::black);
    s.p.drawText(cap.translated(2, 2), Qt::TextWordWrap | Qt::AlignVCenter,
                 QStringLiteral("Moorland Quest %1").arg(i + 1));
    s.p.setPen(i == 3 ? QColor(128, 128, 128) : Qt::white);
    s.p.drawText(cap, Qt::TextWordWrap | Qt::AlignVCenter,
                 QStringLiteral("Moorland Quest %1").arg(i + 1));
    s.p.restore();
  }

  s.NewRow();
  at = s.Cell(W, 43, QStringLiteral("button bar 242 with 157, 226, 223, 156"));
  CDIB* barBg = load(242);
  barBg->BitBltTile(&s.p, QRect(at, QSize(W, 43)));
  const UINT slotIds[] = {157, 226, 223, 156};
  for (int i = 0; i < 4; ++i) {
    CDIB* b = load(slotIds[i]);
    const int w = b->GetWidth(), h = b->GetHeight();
    // Left edges for the four places, worked out anew from each button's own size: at the left
    // end, left of the middle, right of the middle, at the right end. A button of 100x32 would
    // give 8, 200, 332 and 516.
    const int xs[] = {h / 4, W / 2 - w - h / 2, W / 2 + h / 2, W - w - h / 2};
    b->Draw(&s.p, at.x() + xs[i], at.y() + (43 - h) / 2 + 2);
    delete b;
  }
  s.NewRow();
  at = s.Cell(
      W, 200,
      QStringLiteral("title grid: cells 230 tiled, frame 248, not installed 271 (top-left part)"));
  CDIB* cell = load(230);
  CDIB* frame = load(248);
  cell->BitBltTile(&s.p, QRect(at, QSize(W, 184)));
  for (int i = 0; i < 8; ++i) {
    const QPoint o = at + QPoint(i * 74 + 6, 7);
    // Cells 0, 3 and 6 show the empty frame; the others show the picture shrunk from 124x156 to
    // 64x80.
    if (i % 3 == 0) {
      frame->StretchDraw(&s.p, o.x(), o.y(), 64, 80, 0, 0, 64, 80);
    } else {
      picture->StretchDraw(&s.p, o.x(), o.y(), 64, 80, 0, 0, 124, 156);
    }
    // Here the overlay is cut to a 64x80 region at full size, not shrunk like the picture under
    // it.
    if (i == 2) overlay->DrawRegion(&s.p, o.x(), o.y(), 64, 80, 0, 156 - 80, SRCAND);
  }
  // Frees what load() returned, except the bar buttons, which are deleted in their own loop. A
  // bitmap newly loaded in this function must be added here.
  for (CDIB* d : {title, logo, help, contents, panel, picture, overlay, barBg, cell, frame})
    delete d;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before QApplication, which picks its platform plugin when constructed. A value
  // already set by the user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Checked after QApplication has taken its own options out of argc and argv, so with "-platform
  // offscreen out.png" the file name is still argv[1].
  if (argc < 2) {
    std::fprintf(stderr, "usage: contactsheet <out.png>\n");
    return 2;
  }
  static platform::Module vlplay("vlplay");
  static platform::Module velimage("velimage");
  // Created after the application object because it uses fonts, which need one.
  Sheet s;
  DrawModule(s, tessel41::Module(), QStringLiteral("TESSEL41 bitmaps"));
  DrawTheme(s);
  DrawModule(s, vlplay, QStringLiteral("VLPLAY bitmaps, icons, cursor"));
  DrawScenes(s, vlplay);
  DrawModule(s, velimage, QStringLiteral("VELIMAGE bitmap and icon"));
  // Moves y below the last row; otherwise the cut below would start at that row's top and lose it.
  s.NewRow();
  s.p.end();
  // Cuts off the unused bottom of the fixed 4200 pixel picture: with y at 3000 the result is 3016
  // high. The min keeps the cut inside the image.
  const QImage out = s.image.copy(0, 0, kWidth, std::min(s.image.height(), s.y + kMargin));
  // The image format follows from the suffix of the file name, so an unknown suffix also ends in
  // exit code 1.
  if (!out.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
