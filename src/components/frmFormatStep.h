#pragma once
// The window that shows how far the format step of a database file is while the sign-in waits for
// it (database_file.h): which step, which index of how many, and the share done.
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <memory>

#include "platform/db/database_file.h"
#include "platform/ui/form.h"

namespace Ui {
class frmFormatStep;
}

class frmFormatStep : public ui::Form {
  Q_OBJECT
 public:
  frmFormatStep();
  ~frmFormatStep() override;
  QLabel* lblWhat;
  QLabel* lblStep;
  QProgressBar* prgStep;

  // Shows `now`: the window comes up at the first word of the step. The step runs on the one
  // thread, so the window is repainted from here, at every new word and otherwise every tenth of
  // a second at most; the user's keys and clicks and the program's timers wait for the step's end.
  void Follow(const db::FormatStepProgress& now);

 protected:
  void Form_Load() override;

 private:
  std::unique_ptr<Ui::frmFormatStep> ui_;
  QElapsedTimer repainted_;
};
