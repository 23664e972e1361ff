#pragma once
// The older walk-in registration window ("Walk-In Patients"): the same registration as
// frmAddWalkIn with a sex list, a civil-status look-up, one town box and a masked birth date.
// After a save it hands the new number to out-patient request entry and shows that window.
#include <QString>

#include "platform/db/values.h"
#include "platform/ui/form.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class frmPatients : public ui::Form {
  Q_OBJECT
 public:
  frmPatients();

  QString PatOrNum;        // write: official-receipt number handed on to request entry
  db::Currency PatAmount;  // write: the amount paid on it

  QLineEdit* txtLastName;
  QLineEdit* txtFirstName;
  QLineEdit* txtMiddleName;
  QComboBox* cboSex;
  QLineEdit* txtCivilStatus;
  QPushButton* cmdCivilStatus;
  QLineEdit* mskBdate;
  QLineEdit* txtAge;
  QLineEdit* txtHouse;
  QLineEdit* txtBarangay;
  QLineEdit* txtTown;
  QPushButton* cmdTown;
  QPushButton* cmdSave;
  QPushButton* cmdIgnore;
  QPushButton* cmdExit;

  void cmdSave_Click();
  void cmdIgnore_Click();
  void cmdExit_Click();
  void cmdCivilStatus_Click();
  void cmdTown_Click();
  // Leaving the birth date: the age from it.
  void mskBdate_Validate();

  QString CivilStatusCode() const { return m_civilCode; }
  QString TownCode() const { return m_townCode; }
  bool Changed() const { return m_changed; }

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString birthDateText() const;
  void changed(bool on);

  bool m_changed = false;
  bool m_civilTyped = false;
  bool m_townTyped = false;
  QString m_civilCode;
  QString m_townCode;
};
