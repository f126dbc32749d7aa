// The yardstick of the start-up benchmark: an empty top-level QWidget, shown at
// once. Prints "painted <ms>" (milliseconds since the process started) on its first
// paint.
#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {
class BareWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent* event) override {
    QWidget::paintEvent(event);
    if (m_painted) return;
    m_painted = true;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("painted %.3f\n", now.tv_sec * 1e3 + now.tv_nsec / 1e6);
    std::fflush(stdout);
  }

 private:
  bool m_painted = false;
};
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BareWindow window;
  window.resize(636, 450);
  window.show();
  return app.exec();
}
