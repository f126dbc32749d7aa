// The floor of any Qt Widgets program: an empty top-level window of the main
// frame's size, linked only against Qt.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(636, 450);
  window.show();
  return app.exec();
}
