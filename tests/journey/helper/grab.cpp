// The user's side of the private X server, for the journey tests:
//   journey_grab <out.png>   saves the whole screen as a PNG;
//   journey_grab --cover     shows a window over the whole screen, painted magenta,
//                            prints "shown" once it is on the screen and stays
//                            until it is ended: another program in front.
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QRasterWindow>
#include <QScreen>
#include <cstdio>
#include <cstring>

namespace {
class Cover : public QRasterWindow {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(QRect(QPoint(), size()), QColor(255, 0, 255));
    if (!m_said) {
      m_said = true;
      std::printf("shown\n");
      std::fflush(stdout);
    }
  }

 private:
  bool m_said = false;
};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: journey_grab <out.png> | --cover\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 1;
  if (std::strcmp(argv[1], "--cover") == 0) {
    Cover cover;
    cover.setGeometry(screen->geometry());
    cover.show();
    return app.exec();
  }
  const QPixmap shot = screen->grabWindow(0);
  return !shot.isNull() && shot.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
