#include <QApplication>

#include "core/modMain.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kavdell"));
  if (!modMain::Main()) return 0;
  return QApplication::exec();
}
