#pragma once
// The user-validation gate: a user ID and access code, checked by the server, decide who is
// recorded as having processed a save. Show it modally with nothing set, then read
// gValidatedUserID (core/validation_globals.h): empty means stop without saving.
//
//   ui::form<frmTransaction_UserValidation>().ShowModal();
//   if (gValidatedUserID.trimmed().isEmpty()) return;
#include "core/access_code_gate.h"

class frmTransaction_UserValidation : public AccessCodeGate {
  Q_OBJECT
 public:
  frmTransaction_UserValidation();

  QLabel* lblPrompt;

  // Checks the typed user and code; on success sets gValidatedUserID and closes, otherwise
  // shows "Unauthorized User for this department" and stays open with the typed texts.
  bool Check_UserAccess() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
