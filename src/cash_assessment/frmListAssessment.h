#pragma once
// "List of Assessment Entries": the saved cash assessments of a period, the reprint of one's slip
// (from its stored lines) and the revoke of one not yet paid.
#include <QString>

#include <memory>

#include "platform/ui/form.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
namespace ui {
class FlexGrid;
}
namespace Ui {
class frmListAssessment;
}

class frmListAssessment : public ui::Form {
  Q_OBJECT
 public:
  // The list's columns the form reads.
  enum Column { kAssessNum = 3, kStatus = 5, kIdNum = 7 };

  frmListAssessment();
  ~frmListAssessment() override;

  QLineEdit* txtAssesNo;
  QDateEdit *dtSDate, *dtEDate;
  QPushButton *cmdSearch, *cmdPrint, *cmdRevoke, *cmdCancel;
  ui::FlexGrid* mfgrdPatient;

  void Search_Assessment();
  void cmdPrint_Click();
  void cmdRevoke_Click();
  void mfgrdPatient_DblClick();

 protected:
  void Form_Load() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool hasDataRow() const;

  std::unique_ptr<Ui::frmListAssessment> ui_;
};
