/*
 * Builds the sign-in dialog and makes one attempt for each press of OK. An attempt checks that the
 * database file exists, then passes the path, user ID and password to Component->SignIn. Success
 * closes the dialog; failure leaves it open for another try. Cancel closes it without calling
 * SignIn, and the dialog keeps no outcome of its own.
 */
#include "platform/components/frmLogin.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/components/current_user.h"
#include "platform/db/database_file.h"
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

  // The boxes and buttons are children of the dialog, which deletes them; the member pointers own
  // nothing.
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

  auto* dbRow = new QHBoxLayout;
  dbRow->addWidget(txtDatabase, 1);
  dbRow->addWidget(cmdBrowse);
  auto* form = new QFormLayout;
  auto* dbLabel = new QLabel(QStringLiteral("&Database:"), this);
  // addRow sets no buddy when the field is a layout, so without this line the label's Alt+D
  // shortcut would not reach the box.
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
}

void frmLogin::Form_Load() {
  // A path left in the box is kept, and only a blank box gets the default. The password is cleared
  // at every load.
  if (txtDatabase->text().trimmed().isEmpty()) txtDatabase->setText(clsCurrentUser::DefaultDatabasePath());
  txtPassword->clear();
  txtUserID->setFocus();
}

void frmLogin::cmdOK_Click() {
  const QString path = txtDatabase->text().trimmed();
  // Tested before SignIn so that a missing file gets its own message, not the one about the
  // password. An empty path does not exist either and stops here.
  if (!QFileInfo::exists(path)) {
    ui::MsgBox(db::MissingFileText(path), ui::vbExclamation, QStringLiteral("Sign In"));
    txtDatabase->setFocus();
    return;
  }
  // Only the path is trimmed; the user ID and password go on as they stand in the boxes. Without a
  // Component the attempt counts as failed.
  if (Component && Component->SignIn(path, txtUserID->text(), txtPassword->text())) {
    Unload();
    return;
  }
  ui::MsgBox(QStringLiteral("Invalid user ID or password."), ui::vbExclamation, QStringLiteral("Sign In"));
  txtPassword->clear();
  txtPassword->setFocus();
}

void frmLogin::cmdCancel_Click() { Unload(); }

void frmLogin::cmdBrowse_Click() {
  const QString path = ui::GetOpenFileName(QStringLiteral("Hospital Database"), QFileInfo(txtDatabase->text()).absolutePath(),
                                           QStringLiteral("Database Files (*.db)|*.db|All Files (*.*)|*.*"));
  // An empty path means nothing was picked, and the box keeps its text.
  if (!path.isEmpty()) txtDatabase->setText(path);
}

KAVDELL_REGISTER_FORM(frmLogin)
