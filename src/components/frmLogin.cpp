/*
 * Builds the sign-in dialog in code and passes what is typed to the clsCurrentUser that showed it,
 * which does the checking. A success closes the dialog and so lets showmain return; a refusal
 * keeps it open and blocks OK until a timer runs out. The failure count belongs to the form object
 * and outlasts a single showing, whereas the password is cleared at each load.
 */
#include "components/frmLogin.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "components/current_user.h"
#include "platform/db/database_file.h"
#include "platform/db/pg_engine.h"
#include "platform/ui/handler.h"
#include "platform/ui/input.h"
#include "platform/ui/msgbox.h"

frmLogin::frmLogin() : ui::Form(QStringLiteral("frmLogin")) {
  setWindowTitle(QStringLiteral("Sign In"));
  auto* title = new QLabel(QStringLiteral("Pulmonary Department"), this);
  QFont f = title->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 3);
  title->setFont(f);

  txtDatabase = new QLineEdit(this);
  txtDatabase->setObjectName(QStringLiteral("txtDatabase"));
  cmdBrowse = new QPushButton(QStringLiteral("..."), this);
  cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
  cmdBrowse->setAutoDefault(false);
  txtUserID = new QLineEdit(this);
  txtUserID->setObjectName(QStringLiteral("txtUserID"));
  ui::ForceUpperCase(txtUserID);
  txtPassword = new QLineEdit(this);
  txtPassword->setObjectName(QStringLiteral("txtPassword"));
  txtPassword->setEchoMode(QLineEdit::Password);
  cmdOK = new QPushButton(QStringLiteral("&OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  tmrRetry = new QTimer(this);
  tmrRetry->setObjectName(QStringLiteral("tmrRetry"));
  tmrRetry->setSingleShot(true);

  auto* dbRow = new QHBoxLayout;
  dbRow->addWidget(txtDatabase, 1);
  dbRow->addWidget(cmdBrowse);
  auto* form = new QFormLayout;
  auto* dbLabel = new QLabel(QStringLiteral("&Database:"), this);
  // QFormLayout sets no buddy when the field is a layout, so the label's Alt+D shortcut is tied to
  // the box by hand.
  dbLabel->setBuddy(txtDatabase);
  form->addRow(dbLabel, dbRow);
  form->addRow(QStringLiteral("&User ID:"), txtUserID);
  form->addRow(QStringLiteral("&Password:"), txtPassword);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* box = new QVBoxLayout(this);
  box->addWidget(title);
  box->addLayout(form);
  box->addLayout(buttons);
  setMinimumWidth(460);

  setDefaultButton(cmdOK);
  setCancelButton(cmdCancel);
  ui::EnterMovesFocus(this);
  ui::connectHandler(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
  ui::connectHandler(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
  ui::connectHandler(cmdBrowse, &QPushButton::clicked, this, &frmLogin::cmdBrowse_Click);
  ui::connectHandler(tmrRetry, &QTimer::timeout, this, &frmLogin::tmrRetry_Timer);
}

void frmLogin::Form_Load() {
  if (txtDatabase->text().trimmed().isEmpty()) txtDatabase->setText(clsCurrentUser::DefaultDatabasePath());
  txtPassword->clear();
  txtUserID->setFocus();
}

void frmLogin::cmdOK_Click() {
  const QString path = txtDatabase->text().trimmed();
  // Only a file can be looked for here; a server address goes straight to SignIn. A blank box
  // counts as a missing file.
  if (!db::IsServerUri(path) && !QFileInfo::exists(path)) {
    ui::MsgBox(db::MissingFileText(path), ui::vbExclamation, QStringLiteral("Sign In"));
    txtDatabase->setFocus();
    return;
  }
  if (!Component) return;
  // SignIn throws when the database cannot be used, so the steps below count only a refusal it
  // returns.
  const QString refusal = Component->SignIn(path, txtUserID->text(), txtPassword->text());
  if (refusal.isEmpty()) {
    m_failures = 0;
    Unload();
    return;
  }
  // The button and timer come before the message, so the time it stays open counts towards the
  // wait.
  cmdOK->setEnabled(false);
  tmrRetry->start(RetryDelay(++m_failures));
  ui::MsgBox(refusal, ui::vbExclamation, QStringLiteral("Sign In"));
  txtPassword->clear();
  txtPassword->setFocus();
}

void frmLogin::tmrRetry_Timer() { cmdOK->setEnabled(true); }

// In milliseconds: the first refusal gives 1000, the second 2000, the third and later 4000, as the
// shift is clamped to between 0 and 2.
int frmLogin::RetryDelay(int failures) { return 1000 << std::clamp(failures - 1, 0, 2); }

// The failure count is left as it is, so cancelling does not shorten the next delay.
void frmLogin::cmdCancel_Click() { Unload(); }

void frmLogin::cmdBrowse_Click() {
  const QString path = ui::GetOpenFileName(QStringLiteral("Hospital Database"), QFileInfo(txtDatabase->text()).absolutePath(),
                                           QStringLiteral("Database Files (*.db)|*.db|All Files (*.*)|*.*"));
  // An empty path means that no file was chosen, and the box keeps its text.
  if (!path.isEmpty()) txtDatabase->setText(path);
}

KAVDELL_REGISTER_FORM(frmLogin)
