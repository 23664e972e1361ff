#include "core/frmStandBy.h"

#include <QVBoxLayout>

#include "core/globals.h"
#include "core/modMain.h"
#include "core/request_posting.h"
#include "main_window/frmMainMenu.h"
#include "platform/clock.h"
#include "components/current_user.h"
#include "platform/db/datetime.h"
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
  // The program goes on with the database, settings and components it started with.
  if (!gLoginConn || !db::SameDataSource(attempt->sqlconnection()->DataSource(), gLoginConn->DataSource())) {
    ui::MsgBox(QStringLiteral("This workstation works on another database. Sign in to that database to unlock it."),
               ui::vbExclamation, QStringLiteral("Message"));
    return;
  }
  const bool sameUser = attempt->employeecode().trimmed().compare(gEmployeeCode.trimmed(), Qt::CaseInsensitive) == 0;
  if (!sameUser && !Hand_Over(*attempt)) return;
  gCurrentUser = attempt;
  gCurrentUser->sqlconnection()->setDefaultDatabase(QStringLiteral("CLINICAL_AREA"));
  auto& main = ui::form<frmMainMenu>();
  main.Show_SignedInUser();
  main.setWindowState(Qt::WindowMaximized);
  m_unlocked = true;
  Unload();
}

bool frmStandBy::Hand_Over(const clsCurrentUser& newUser) {
  auto& main = ui::form<frmMainMenu>();
  // The one who locked is away: the one who signs in hears first what closing the windows left
  // open would lose, and may leave them as they are, still locked.
  const QStringList open = main.OpenWindowTitles(this);
  if ((!open.isEmpty() || !posting::UnconfirmedSaveNames().isEmpty()) && !Confirm_Closing(open)) return false;
  // What the first user left unsaved closes as on quitting, logged under that user.
  if (!main.Unload_OpenWindows(this)) return false;
  const QString loginDate = db::RegionalText(clk::workstationNow());
  db::Connection& conn = *gLoginConn;
  conn.BeginTrans();
  try {
    modMain::Close_LoginRow(gEmployeeCode);
    modMain::Open_LoginRow(newUser.employeecode(), loginDate);
    conn.CommitTrans();
  } catch (...) {
    conn.RollbackTrans();
    throw;
  }
  gEmployeeCode = newUser.employeecode();
  gLoginDate = loginDate;
  return true;
}

bool frmStandBy::Confirm_Closing(const QStringList& windowTitles) {
  QString user = gCurrentUser ? gCurrentUser->employeename().trimmed() : QString();
  if (user.isEmpty()) user = QStringLiteral("the user who locked this workstation");
  QStringList parts;
  if (!windowTitles.isEmpty())
    parts << QStringLiteral("These windows of %1 are still open:\n\n%2\n\nSigning in as another user closes them, and what is not "
                            "saved in them will be lost.")
                 .arg(user, windowTitles.join(QLatin1Char('\n')));
  // The words still owed stay with this workstation, not with who made the saves: whoever works at
  // it could enter them again.
  if (const QString owed = posting::UnconfirmedSavesParagraph(); !owed.isEmpty())
    parts << owed + QStringLiteral("\n\nThe program keeps asking the server and tells whoever is signed in here.");
  parts << (windowTitles.isEmpty() ? QStringLiteral("Sign in? No keeps the workstation locked.")
                                   : QStringLiteral("Close them and sign in? No keeps the workstation locked, with the windows as they are."));
  return ui::MsgBox(parts.join(QStringLiteral("\n\n")), ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2,
                    QStringLiteral("Confirmation")) == ui::vbYes;
}

KAVDELL_REGISTER_FORM(frmStandBy)
