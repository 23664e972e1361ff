#pragma once
// The registered out-patient pick list ("Registered Outpatients"). The caller sets PatientRecord,
// shows it modally, then reads Valid and, when it is True, ResultCode (the chosen visit number).
// It always opens searching the caller's text as a last name among current registrations.
#include <QString>

#include "platform/ui/form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
namespace ui {
class FlexGrid;
}

class frmRegisteredOPD : public ui::Form {
  Q_OBJECT
 public:
  frmRegisteredOPD();

  QString ResultCode;     // read: the chosen visit number, "" when none
  bool Valid = false;     // read: a row was chosen with Select
  QString PatientRecord;  // write: the search text the window opens with

  // The registration search: filter "0" current / "1" all, type "0" last name / "1" visit number.
  static QString spOutpatient(const QString& filter, const QString& searchType, const QString& text);

  QLineEdit* txtSearch;
  QComboBox* cmbSearch;
  QCheckBox* chkCurrent;
  QGroupBox* fraList;
  ui::FlexGrid* grdTable;
  QPushButton* cmdSelect;
  QPushButton* cmdClose;

  void Load_List();
  void cmdSelect_Click();
  void cmdClose_Click();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Format_Grid();
  bool m_loading = false;
};
