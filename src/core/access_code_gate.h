#pragma once
// What the two access-code gates share: a borderless window headed "Access Code Entry" with a
// user ID box and a masked code box. Loading forgets the last validated user (validation_globals.h)
// and empties the boxes; Enter in the ID box goes to the code box, Enter in the code box runs the
// gate's check; Esc leaves the gate with no validated user.
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "platform/ui/form.h"

class AccessCodeGate : public ui::Form {
  Q_OBJECT
 public:
  QLabel* lblTitle;
  QLabel* lblUserID;
  QLabel* lblAccessCode;
  QLineEdit* txtUserID;
  QLineEdit* txtAccessCode;

  // True when the server accepted the typed user and code.
  virtual bool Check_UserAccess() = 0;

 protected:
  AccessCodeGate(const QString& name, const QString& userCaption, const QString& codeCaption);
  void Form_Load() override;
  void keyPressEvent(QKeyEvent* event) override;

  // Row 1 is free for a line under the heading.
  QGridLayout* grid;
};
