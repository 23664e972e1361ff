#pragma once
// The STAT request form: a remarks box and a Save button that saves nothing. No form opens it.
#include "platform/ui/form.h"

class QPlainTextEdit;
class QPushButton;

class frmStatForm : public ui::Form {
  Q_OBJECT
 public:
  frmStatForm();

  QPlainTextEdit* txtRemarks;
  QPushButton* cmdSave;
};
