/*
 * Compares one typed password with the one stored in the database and keeps the outcome in
 * m_canAccess for the caller to read after the modal showing. Form_Load starts from refused, and
 * cmdOK_Click closes the form whether or not the password matched, so each showing allows one try.
 */
#include "core/frmPassEntry.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/globals.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"

frmPassEntry::frmPassEntry() : ui::Form(QStringLiteral("frmPassEntry")) {
  setWindowTitle(QStringLiteral("Password Entry"));
  txtPassword = new QLineEdit(this);
  txtPassword->setObjectName(QStringLiteral("txtPassword"));
  txtPassword->setEchoMode(QLineEdit::Password);
  txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
  cmdOK = new QPushButton(QStringLiteral("Ok"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdOK->setAutoDefault(false);
  cmdCancel->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* box = new QVBoxLayout(this);
  box->addWidget(txtPassword);
  box->addLayout(buttons);
  setFixedWidth(300);

  ui::connectHandler(cmdOK, &QPushButton::clicked, this, &frmPassEntry::cmdOK_Click);
  ui::connectHandler(cmdCancel, &QPushButton::clicked, this, &frmPassEntry::cmdCancel_Click);
  ui::connectHandler(txtPassword, &QLineEdit::returnPressed, this, &frmPassEntry::cmdOK_Click);
}

void frmPassEntry::Form_Load() {
  m_canAccess = false;
  txtPassword->clear();
}

void frmPassEntry::cmdOK_Click() {
  // The expected text is ClientName directly followed by OPDPassword: with "ABC" and "xyz" the
  // user must type "ABCxyz".
  db::Recordset rs =
      CurrentUserConnection().Execute(QStringLiteral("SELECT ClientName + OPDPassword AS OPDPassword FROM PATIENT_DATA..tbHospitalInfo"));
  if (!rs.Eof()) {
    const QVariant stored = rs[QStringLiteral("OPDPassword")].Value();
    // A null is refused outright, because as text it would be empty and match an empty box. The
    // comparison is exact, so case and blanks count.
    if (!stored.isNull() && stored.toString() == txtPassword->text()) {
      m_canAccess = true;
      txtPassword->clear();
    } else {
      m_canAccess = false;
      ui::MsgBox(QStringLiteral("Invalid Password!"), 96, QStringLiteral("Critical Error"));
      txtPassword->clear();
      txtPassword->setFocus();
    }
  }
  rs.Close();
  // Reached without a row too, in which case access stays refused and no message appears.
  Unload();
}

void frmPassEntry::cmdCancel_Click() {
  m_canAccess = false;
  Unload();
}

KAVDELL_REGISTER_FORM(frmPassEntry)
