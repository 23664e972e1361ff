#include "main_window/frmMainMenu.h"

#include <QVBoxLayout>

#include "core/globals.h"
#include "platform/components/current_user.h"

frmMainMenu::frmMainMenu() : ui::Form(QStringLiteral("frmMainMenu")) {
  setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  lblUser = new QLabel(this);
  lblUser->setObjectName(QStringLiteral("lblUser"));
  lblServer = new QLabel(this);
  lblServer->setObjectName(QStringLiteral("lblServer"));
  StatusBar1->addWidget(lblUser, 1);
  StatusBar1->addPermanentWidget(lblServer);
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addStretch(1);
  box->addWidget(StatusBar1);
  setStyleSheet(QStringLiteral("frmMainMenu { background-color: #162C83; }"));
  resize(1024, 700);
}

QString frmMainMenu::VersionCaption() {
  return QStringLiteral("Kavdell. Version: %1.%2.%3").arg(KAVDELL_VERSION_MAJOR).arg(KAVDELL_VERSION_MINOR).arg(KAVDELL_VERSION_PATCH);
}

void frmMainMenu::Form_Load() {
  setWindowTitle(VersionCaption());
  if (gCurrentUser) {
    lblUser->setText(gCurrentUser->employeename());
    lblServer->setText(gCurrentUser->ServerName());
  }
}

KAVDELL_REGISTER_FORM(frmMainMenu)
