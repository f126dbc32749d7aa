// What the start screen must draw at the least, linked only against Qt: the
// window of the main frame's size, the caption in the title bar's font (Arial,
// bold and italic, a cell of at most 32 pixels), four 8-bit pictures of a panel's
// size (148 x 280) and the four category names in the panels' caption font
// (Arial, bold, a cell of 18 pixels), at the places the start screen has them.
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <vector>

namespace {

QFont TitleFont() {
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  font.setWeight(QFont::Bold);
  font.setItalic(true);
  int px = 32;
  font.setPixelSize(px);
  while (px > 6 && QFontMetrics(font).height() > 32) font.setPixelSize(--px);
  return font;
}

QFont PanelFont() {
  QFont font(QStringLiteral("Arial"));
  font.setWeight(QFont::Bold);
  font.setStyleStrategy(QFont::PreferOutline);
  font.setPixelSize(18);
  const int cell = QFontMetrics(font).height();
  if (cell > 0 && cell != 18) font.setPixelSize(std::max(1, int(std::lround(18.0 * 18 / cell))));
  return font;
}

// An 8-bit picture with a palette of its own, as the panels' bitmaps are.
QImage Picture(int seed) {
  QImage image(148, 280, QImage::Format_Indexed8);
  QList<QRgb> colours;
  for (int i = 0; i < 256; ++i) colours << qRgb(i, (i * 3 + seed * 40) & 0xff, 255 - i);
  image.setColorTable(colours);
  for (int y = 0; y < image.height(); ++y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < image.width(); ++x) line[x] = uchar((x + y * 7 + seed * 13) % 251);
  }
  return image;
}

class CStartScreen : public QWidget {
 public:
  CStartScreen() : m_title(TitleFont()), m_panel(PanelFont()) {
    for (int i = 0; i < 4; ++i) m_pictures.push_back(Picture(i));
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter dc(this);
    dc.fillRect(rect(), QColor(222, 196, 146));
    dc.fillRect(0, 0, width(), 43, QColor(96, 64, 32));
    dc.fillRect(0, height() - 43, width(), 43, QColor(96, 64, 32));
    dc.setFont(m_title);
    const QRect caption(88, 4, 360, 36);
    dc.setPen(Qt::black);
    dc.drawText(caption.translated(4, 4), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                QStringLiteral("Playmoor"));
    dc.setPen(QColor(255, 255, 248));
    dc.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                QStringLiteral("Playmoor"));
    static const char* const names[] = {"Games", "Learning", "Family", "Tools"};
    dc.setFont(m_panel);
    for (int i = 0; i < 4; ++i) {
      const QPoint at(10 + i * 156, 84);
      dc.drawImage(at, m_pictures[size_t(i)]);
      const QRect text(at.x() + 12, at.y() + 220, 106, 54);
      const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
      dc.setPen(Qt::black);
      dc.drawText(text.translated(2, 2), flags, QString::fromLatin1(names[i]));
      dc.setPen(Qt::white);
      dc.drawText(text, flags, QString::fromLatin1(names[i]));
    }
  }

 private:
  QFont m_title, m_panel;
  std::vector<QImage> m_pictures;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  CStartScreen window;
  window.resize(636, 450);
  window.show();
  return app.exec();
}
