#include "core/frmStandBy.h"

#include <QVBoxLayout>

#include "core/globals.h"
#include "main_window/frmMainMenu.h"
#include "platform/components/current_user.h"
#include "platform/db/server_address.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"

frmStandBy::frmStandBy() : ui::Form(QStringLiteral("frmStandBy")) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  lblStandBy = new QLabel(QStringLiteral("STAND BY"), this);
  lblStandBy->setObjectName(QStringLiteral("lblStandBy"));
  lblStandBy->setAlignment(Qt::AlignCenter);
  QFont f = lblStandBy->font();
  f.setPointSize(28);
  f.setBold(true);
  lblStandBy->setFont(f);
  cmdOK = new QPushButton(QStringLiteral("&UNLOCK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  auto* box = new QVBoxLayout(this);
  box->addWidget(lblStandBy);
  box->addWidget(cmdOK);
  setFixedSize(360, 180);
  ui::connectHandler(cmdOK, &QPushButton::clicked, this, &frmStandBy::cmdOK_Click);
}

void frmStandBy::Form_Load() { m_unlocked = false; }

void frmStandBy::Form_Unload(bool& cancel) { cancel = !m_unlocked; }

void frmStandBy::cmdOK_Click() {
  // The attempt signs in on a component of its own: the signed-in one is replaced only once the
  // attempt has succeeded.
  auto attempt = std::make_shared<clsCurrentUser>();
  attempt->PasswordDeptcode = QStringLiteral("PA");
  attempt->showmain();
  if (!attempt->Connected()) return;
  // The logs go on under the user who signed in at start-up, so only that user, in the database
  // the program runs on, may unlock.
  const bool sameDatabase = gLoginConn && db::SameDataSource(attempt->sqlconnection()->DataSource(), gLoginConn->DataSource());
  if (!sameDatabase || attempt->employeecode().trimmed().compare(gEmployeeCode.trimmed(), Qt::CaseInsensitive) != 0) {
    ui::MsgBox(QStringLiteral("This workstation is locked by another user. Only that user can unlock it."),
               ui::vbExclamation, QStringLiteral("Message"));
    return;
  }
  gCurrentUser = attempt;
  gCurrentUser->sqlconnection()->setDefaultDatabase(QStringLiteral("CLINICAL_AREA"));
  ui::form<frmMainMenu>().setWindowState(Qt::WindowMaximized);
  m_unlocked = true;
  Unload();
}

KAVDELL_REGISTER_FORM(frmStandBy)
