#pragma once
// The patient pick list: the caller sets ListCaption, CurrentCaption, PatientRecord, PatientQuery
// (a procedure call with the placeholders "#1" registration flag, "#2" search-by value, "#3"
// text) and EnableAddPatient, shows it modally, then reads Valid and, when it is True,
// ResultCode (the first column of the chosen row). The form is one instance: every caller sets
// every property it relies on before each showing.
#include <QString>

#include <memory>

#include "platform/ui/form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class FlexGrid;
}
namespace Ui {
class frmPatientList;
}

class frmPatientList : public ui::Form {
  Q_OBJECT
 public:
  frmPatientList();
  ~frmPatientList() override;

  QString ResultCode;          // read: the chosen row's first column; emptied at load
  bool Valid = false;          // read: a row was chosen with Select
  QString PatientRecord;       // write: the search text the list opens with
  QString ListCaption;         // write: caption and header
  QString PatientQuery;        // write: the query with its placeholders
  QString CurrentCaption;      // write: caption of the current-registration box; "" hides it
  bool EnableAddPatient = false;  // write: the add-cash-patient button shows

  // PatientQuery with '#1', '#2' and '#3' (apostrophes included) replaced by the three values in
  // one pass, each quoted, its own apostrophes doubled.
  QString spPatientList(const QString& Current, const QString& SearchBy, const QString& Criteria) const;

  QLabel* lblLabel[2];
  QLineEdit* txtSearch;
  QComboBox* cmbSearch;
  QCheckBox* chkCurrent;
  QGroupBox* Frame1;
  ui::FlexGrid* grdTable;
  QPushButton* cmdSelect;
  QPushButton* cmdClose;
  QPushButton* cmdAddWalkIn;

  void Load_List();
  void cmdSelect_Click();
  void cmdClose_Click();
  void cmdAddWalkIn_Click();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Format_Grid();
  std::unique_ptr<Ui::frmPatientList> ui_;
  bool m_loading = false;
};
