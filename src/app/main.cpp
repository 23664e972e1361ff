#include <QApplication>

#include "core/globals.h"
#include "core/modMain.h"
#include "core/request_posting.h"
#include "hospital_db/init_server.h"
#include "platform/ui/form.h"

int main(int argc, char** argv) {
  // Setting up a department server needs no window, nor a display.
  if (hospital_db::IsInitServerCommand(argc, argv)) {
    QCoreApplication app(argc, argv);
    return hospital_db::InitServerCommand(QCoreApplication::arguments());
  }
  QApplication app(argc, argv);
  // The name users know the program by: the title of a window that has no caption of its own.
  QApplication::setApplicationName(QStringLiteral("Kavdell"));
  // a save's outcome still owed when the program ends is told at its next start
  posting::KeepUnconfirmedSavesIn(posting::UnconfirmedSavesFile());
  const int code = modMain::Main() ? QApplication::exec() : 0;
  // The connections close here, while all they use is still there: each one writes its log into
  // the database file as it closes, so the file alone is a complete copy.
  ui::resetForms();
  ResetGlobals();
  return code;
}
