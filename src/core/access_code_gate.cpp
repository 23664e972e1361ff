/*
 * Builds the shared entry window and steers its keys. The constructor lays out the boxes and
 * connects Enter, Form_Load resets the window and the validated-user globals, and the key handler
 * turns Esc into leaving without a user. The check itself belongs to the derived gate.
 */
#include "core/access_code_gate.h"

#include <QKeyEvent>

#include "core/validation_globals.h"
#include "platform/ui/handler.h"

AccessCodeGate::AccessCodeGate(const QString& name, const QString& userCaption, const QString& codeCaption) : ui::Form(name) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  lblTitle = new QLabel(QStringLiteral("Access Code Entry"), this);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  QFont bold = lblTitle->font();
  bold.setBold(true);
  bold.setPointSize(bold.pointSize() + 2);
  lblTitle->setFont(bold);
  lblUserID = new QLabel(userCaption, this);
  lblUserID->setObjectName(QStringLiteral("lblUserID"));
  lblAccessCode = new QLabel(codeCaption, this);
  lblAccessCode->setObjectName(QStringLiteral("lblAccessCode"));
  txtUserID = new QLineEdit(this);
  txtUserID->setObjectName(QStringLiteral("txtUserID"));
  txtAccessCode = new QLineEdit(this);
  txtAccessCode->setObjectName(QStringLiteral("txtAccessCode"));
  txtAccessCode->setEchoMode(QLineEdit::Password);
  txtAccessCode->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));

  grid = new QGridLayout(this);
  grid->addWidget(lblTitle, 0, 0, 1, 2);
  grid->addWidget(lblUserID, 2, 0);
  grid->addWidget(txtUserID, 2, 1);
  grid->addWidget(lblAccessCode, 3, 0);
  grid->addWidget(txtAccessCode, 3, 1);
  setFixedWidth(340);

  ui::connectHandler(txtUserID, &QLineEdit::returnPressed, this, [this] { txtAccessCode->setFocus(); });
  // The virtual call happens when Enter is pressed, not during construction, so it reaches the
  // derived gate's check. Its result is ignored here, so the gate must act on success or failure
  // itself.
  ui::connectHandler(txtAccessCode, &QLineEdit::returnPressed, this, [this] { Check_UserAccess(); });
}

void AccessCodeGate::Form_Load() {
  gValidatedUserID.clear();
  gValidatedUserName.clear();
  txtUserID->clear();
  txtAccessCode->clear();
  txtUserID->setFocus();
}

void AccessCodeGate::keyPressEvent(QKeyEvent* event) {
  // Only a plain Esc leaves; with a modifier it goes to the base form like other keys.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    gValidatedUserID.clear();
    ui::RunHandler([this] { Unload(); });
    return;
  }
  ui::Form::keyPressEvent(event);
}
