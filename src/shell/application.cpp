#include "shell/application.h"

#include "model/book.h"
#include "view/grid_view.h"

#include <QApplication>
#include <QMainWindow>

namespace tabulora {

int ExecuteApplication(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tabulora");
  TcxSpreadSheetBook book;
  QMainWindow window;
  window.setWindowTitle("Tabulora");
  window.setCentralWidget(new TcxSSGridView(book));
  window.show();
  return app.exec();
}

} // namespace tabulora
