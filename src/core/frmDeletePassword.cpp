/*
 * Asks for a user ID and password and lets the server decide whether the pair is accepted.
 * Form_Load empties the boxes and Form_Activate resets the result; cmdEnter_Click then sets
 * OKProceed and VerifyID only after GetPassword has found a row. Leaving by Esc sets nothing, so
 * the caller sees OKProceed false.
 */
#include "core/frmDeletePassword.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

#include "core/globals.h"
#include "core/validation_globals.h"
#include "platform/db/quote.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "platform/db/statement.h"

frmDeletePassword::frmDeletePassword() : ui::Form(QStringLiteral("frmDeletePassword")) {
  setWindowTitle(QStringLiteral("Password Verification"));
  txtUserID = new QLineEdit(this);
  txtUserID->setObjectName(QStringLiteral("txtUserID"));
  txtPassword = new QLineEdit(this);
  txtPassword->setObjectName(QStringLiteral("txtPassword"));
  txtPassword->setEchoMode(QLineEdit::Password);
  // A middle dot, as the symbol font showed it.
  txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 183"));
  cmdEnter = new QPushButton(QStringLiteral("&Enter"), this);
  cmdEnter->setObjectName(QStringLiteral("cmdEnter"));
  cmdEnter->setAutoDefault(false);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("User ID"), this), 0, 0);
  grid->addWidget(txtUserID, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Password"), this), 1, 0);
  grid->addWidget(txtPassword, 1, 1);
  grid->addWidget(cmdEnter, 2, 1, Qt::AlignRight);
  setFixedWidth(300);

  txtUserID->installEventFilter(this);
  txtPassword->installEventFilter(this);
  ui::connectHandler(cmdEnter, &QPushButton::clicked, this, &frmDeletePassword::cmdEnter_Click);
  ui::connectHandler(txtUserID, &QLineEdit::returnPressed, this, [this] { txtPassword->setFocus(); });
  ui::connectHandler(txtPassword, &QLineEdit::returnPressed, this, &frmDeletePassword::cmdEnter_Click);
}

void frmDeletePassword::Form_Load() {
  txtUserID->clear();
  txtPassword->clear();
}

// VerifyName is not reset here and may still hold an earlier user's name, so it counts only when
// OKProceed is true.
void frmDeletePassword::Form_Activate() {
  OKProceed = false;
  VerifyID.clear();
  txtUserID->setFocus();
}

// Any returned row means acceptance, and the name comes from the first one. The password is
// enciphered before it goes into the statement, not sent as typed.
bool frmDeletePassword::GetPassword(const QString& EmployeeID, const QString& Password) {
  db::Recordset rs = CurrentUserConnection().Execute(
      db::Sql(QStringLiteral("Clinical_Area..spPulmo_CheckIfCancel %1,%2,%3"), gDeptCode, EmployeeID.trimmed(), validation::EncipheredCode(Password)));
  if (rs.Eof()) return false;
  VerifyName = rs[QStringLiteral("VerifyName")].Text();
  return true;
}

void frmDeletePassword::cmdEnter_Click() {
  const QString user = txtUserID->text().trimmed();
  // Blanks around the password are dropped before it is enciphered, so they do not count as part
  // of it.
  if (GetPassword(user, txtPassword->text().trimmed())) {
    OKProceed = true;
    VerifyID = user;
    Unload();
    return;
  }
  ui::MsgBox(QStringLiteral("Password not valid!"), ui::vbInformation);
  txtPassword->setFocus();
}

// Esc in either box closes the check.
bool frmDeletePassword::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
      (watched == txtUserID || watched == txtPassword)) {
    // Returning true uses up the key, so the base class does not see it. Esc while cmdEnter has
    // the focus is left to the base class.
    ui::RunHandler([this] { Unload(); });
    return true;
  }
  return ui::Form::eventFilter(watched, event);
}

KAVDELL_REGISTER_FORM(frmDeletePassword)
