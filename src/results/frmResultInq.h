#pragma once
// "List of Results": one patient's stored results. Select Exam (or a double-click) reopens the
// chosen result in its result form with ShowRecord True, chosen by the site and the exam's form
// type; the forms of ZELT, QASLEN and QASTOR are found through the result log book.
#include <memory>

#include "platform/ui/form.h"

class QLineEdit;
class QPushButton;
class QToolButton;
namespace ui {
class FlexGrid;
}
namespace Ui {
class frmResultInq;
}

class frmResultInq : public ui::Form {
  Q_OBJECT
  Q_PROPERTY(QString PatHospNum MEMBER PatHospNum)
  Q_PROPERTY(QString CashPatient MEMBER CashPatient)
  Q_PROPERTY(QString Requestnum MEMBER Requestnum)
 public:
  frmResultInq();
  ~frmResultInq() override;

  QString PatHospNum;
  QString CashPatient;  // "Y" for a walk-in patient
  QString Requestnum;   // the request chosen last

  QLineEdit *txtHospNum, *txtLname, *txtFname, *txtMname, *txtAge, *txtSex;
  ui::FlexGrid* ssdbgrdExams;
  QToolButton *tlbView, *tlbNextPatient;
  QPushButton *cmdProcess, *cmdExit;

  void cmdProcess_Click();
  void View();
  // Repaints the list while it is open; the result forms call it after printing.
  void Refresh();

 protected:
  void Form_Load() override;

 private:
  std::unique_ptr<Ui::frmResultInq> ui_;
};
