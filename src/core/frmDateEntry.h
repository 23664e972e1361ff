#pragma once
// The date-range prompt of the report launchers: sets gDateFrom and gDateTo, or gDateFrom to
// "CANCEL" when the user cancels (Cancel, Esc or the close box).
#include <array>

#include "platform/ui/form.h"

class QDateEdit;
class QPushButton;

class frmDateEntry : public ui::Form {
  Q_OBJECT
 public:
  frmDateEntry();

  QDateEdit* dtStart;
  QDateEdit* dtEnd;
  std::array<QPushButton*, 2> cmdDate;  // 0 accepts, 1 cancels

  void cmdDate_Click(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;

 private:
  bool m_answered = false;
};
