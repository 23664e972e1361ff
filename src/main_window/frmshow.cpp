/*
 * Holds the caller on a frameless picture window until a one-second timer has closed it.
 * ShowSplash loads the form, which starts the timer, then waits in its own event loop. The tick
 * stops the timer, hides a label of the main window and unloads the form; the same tick ends the
 * loop.
 */
#include "main_window/frmshow.h"

#include <QEventLoop>
#include <QVBoxLayout>

#include "main_window/frmMainMenu.h"
#include "main_window/pictures.h"
#include "platform/ui/handler.h"
#include "platform/ui/script.h"

frmshow::frmshow() : ui::Form(QStringLiteral("frmshow")) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(mainwindow::SplashPicture(QSize(480, 320)));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(Image1);
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  ui::connectHandler(Timer1, &QTimer::timeout, this, &frmshow::Timer1_Timer);
}

void frmshow::Form_Load() {
  Timer1->setInterval(1000);
  Timer1->start();
}

void frmshow::Timer1_Timer() {
  Timer1->stop();
  ui::form<frmMainMenu>().labelnext->hide();
  Unload();
}

void frmshow::ShowSplash() {
  frmshow& splash = ui::form<frmshow>();
  splash.Load();
  if (ui::script().isActive()) {
    // Tests drive timers by calling their handlers.
    splash.Timer1_Timer();
    return;
  }
  QEventLoop loop;
  connect(splash.Timer1, &QTimer::timeout, &loop, &QEventLoop::quit);
  splash.setModal(true);
  splash.show();
  // A form already unloaded has stopped its timer, so no tick would come to end the loop.
  if (splash.IsLoaded()) loop.exec();
}

KAVDELL_REGISTER_FORM(frmshow)
