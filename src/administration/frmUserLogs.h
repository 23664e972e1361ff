#pragma once
// "User Logs Viewer": the login rows, one per sign-in, found by user ID as the user types (a
// query per keystroke, then the first matching row made current), the details of a clicked row,
// and the login-log report of every row, of one user ID or of the row whose details are shown.
// Registered by name; no menu leads to it.
#include <QString>

#include <memory>

#include "administration/admin_forms.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
namespace ui {
class FlexGrid;
}
namespace Ui {
class frmUserLogs;
}

class frmUserLogs : public admin::ReactivatingForm {
  Q_OBJECT
 public:
  // The list's columns: the row key (hidden) and the column the typed text is matched against.
  enum Column { kKey = 0, kUserID = 1 };

  frmUserLogs();
  ~frmUserLogs() override;

  QFrame* Frame1;
  QPushButton* cmdDate;
  QPushButton* cmdNo;
  QPushButton* cmdSearch;
  QLineEdit* txtStartDate;
  QLineEdit* txtEndDate;
  QLabel* lbl1;
  QLineEdit* txtSearch;
  QGroupBox* Frame3;
  ui::FlexGrid* gridLog;
  QGroupBox* Frame4;
  QLineEdit* txtUserID;
  QLineEdit* txtName;
  QLineEdit* txtLogin;
  QLineEdit* txtLogout;
  QPlainTextEdit* txtActivities;
  QPushButton* cmdClear;
  QPushButton* cmdPrint;
  QPushButton* cmdClose;
  QFrame* frPrint;
  QRadioButton* optAll;
  QRadioButton* optUser;
  QRadioButton* optSelect;
  QPushButton* cmdPrint1;
  QPushButton* cmdCancel;

  // The search by the user ID in txtSearch.
  void Search_Log();
  // Empties the five detail boxes.
  void Clear_Fields();

  void gridLog_Click();
  void cmdClear_Click();
  void cmdNo_Click();
  void cmdPrint_Click();
  void cmdCancel_Click();
  void cmdPrint1_Click();
  void cmdClose_Click();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Show_LogDetails();
  // Binds a list result to the grid with the list's widths; a result without rows changes nothing.
  void ShowList(const QString& statement);
  // A key pressed in txtSearch: true when it is dropped.
  bool txtSearch_Key(QKeyEvent& key);
  void GoToMatch(int keyAscii);
  void PrintLogs(const QString& mode, const QString& value);

  QString m_activatedOn;
  // The key of the row whose details are shown: what "Print Selected User Log" prints.
  QString m_shownKey;
  std::unique_ptr<Ui::frmUserLogs> ui_;
};
