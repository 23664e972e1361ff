#pragma once
// The code pick list: a modal list whose rows come from a query the caller hands over. The user
// narrows the list by typing (every keystroke refills it) and chooses a row; the window hands
// back the code of the chosen row.
//
//   auto& f = ui::form<frmSearch>();
//   f.SearchCaption = "Revenue Codes"; f.Criteria = "P"; f.Query = "spPulmo_SearchRevenue '0','##'";
//   f.ShowModal();
//   if (f.Valid) ... f.ResultCode ...
#include <QString>

#include "platform/ui/form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class FlexGrid;
}

class frmSearch : public ui::Form {
  Q_OBJECT
 public:
  frmSearch();

  // Set by the caller before showing.
  QString SearchCaption;  // window caption and title
  QString Query;          // the list's statement; every "##" is replaced by the search text
  QString Criteria;       // the first search text
  bool DisableSearch = false;  // no search box, no list filled, the focus goes to the list
  // Read by the caller afterwards.
  QString ResultCode;  // column 2 of the chosen row
  bool Valid = false;  // a row was chosen

  QLabel* lblTitle;
  QLabel* lblSTitle;
  QLabel* lblHospital;
  QLineEdit* txtSearchStr;
  QGroupBox* fraRecords;
  ui::FlexGrid* grdDispWindow;
  QPushButton* cmdSelect;
  QPushButton* cmdCancel;
  QLabel* lblHelpTip;
  QLabel* imgHelpTip;
  QCheckBox* chkAutoSearch;

  void cmdSelect_Click();
  void cmdCancel_Click();
  // Rows of the last filling of the list.
  int RecordCount() const { return m_records; }

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fillList();
  void txtSearchStr_Change();
  void grdDispWindow_RowColChange();
  int topVisibleRow() const;

  bool m_typed = false;
  bool m_quiet = false;  // the program is changing the list or the box: no refill, no echo
  bool m_answered = false;
  int m_records = 0;
};
