#pragma once
// The transaction-report prompt: the date range, the patient kind (the button pressed) and,
// per exam, the exam picked from the list; handed back in gDateFrom, gDateTo, gReportIndex,
// gReportExamCode and gReportPerExam. "E&xit", Esc and the close box set gDateFrom to "CANCEL".
#include <array>

#include "platform/ui/form.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

class frmDailyReport : public ui::Form {
  Q_OBJECT
 public:
  frmDailyReport();

  QDateEdit* dtpReportDate;
  QDateEdit* dtpEndDate;
  QCheckBox* chkOption;
  QGroupBox* fraProcedure;
  QComboBox* cboProcedure;
  QLineEdit* txtCode;  // kept out of sight
  std::array<QPushButton*, 5> cmdOptions;

  // Fills the exam list from Clinical_Area..spPulmo_ListofExamsSupply.
  void Show_PulmoExam();
  void cboProcedure_Click();
  void chkOption_Click();
  void cmdOptions_Click(int index);

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;

 private:
  bool m_answered = false;
};
