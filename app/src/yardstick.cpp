/*
 * Shows a plain fixed-size window, empty or with one centred line of text, when an environment
 * variable asks for it.
 */
#include "app/yardstick.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QWidget>

namespace vlplay {
namespace {

class CYardstickWindow : public QWidget {
 public:
  explicit CYardstickWindow(bool text) : m_text(text) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!m_text) return;
    QPainter painter(this);
    QFont font(QStringLiteral("Arial"), 32, QFont::Bold, true);
    // Replaces the 32 points set by the constructor, so the size no longer depends on screen DPI.
    font.setPixelSize(32);
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Velmora Playmoor"));
  }

 private:
  bool m_text;
};

}  // namespace

int RunYardstickIfAsked(int argc, char** argv) {
  const QByteArray kind = qgetenv("VLPLAY_YARDSTICK");
  // An unset variable reads as empty and also gives -1, before any QApplication exists.
  if (kind != "bare" && kind != "text") return -1;
  QApplication app(argc, argv);
  CYardstickWindow window(kind == "text");
  window.resize(636, 450);
  window.show();
  return app.exec();
}

}  // namespace vlplay
