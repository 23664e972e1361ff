#pragma once
// "User Logs" of the department: the sign-ins between two log dates, of every user or of one user
// ID. Only reads. Registered by name; no menu leads to it.
#include <QString>

#include <memory>

#include "administration/admin_forms.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class FlexGrid;
}
namespace Ui {
class frmPulmoUserLogs;
}

class frmPulmoUserLogs : public admin::ReactivatingForm {
  Q_OBJECT
 public:
  frmPulmoUserLogs();
  ~frmPulmoUserLogs() override;

  QFrame* Frame1;
  QPushButton* cmdDate;
  QPushButton* cmdNo;
  QLabel* lbl1;
  QLineEdit* txtSearch;
  QLineEdit* txtStartDate;
  QLineEdit* txtEndDate;
  QGroupBox* Frame3;
  ui::FlexGrid* gridLog;

  // "SEARCH", or Enter in txtSearch: the dates and user ID as they stand.
  void Load_Logs();
  void cmdNo_Click();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The statement for the boxes' dates and user; "" after telling the user a date is not whole.
  QString Statement();

  QString m_activatedOn;
  std::unique_ptr<Ui::frmPulmoUserLogs> ui_;
};
