#pragma once
// "Walk-In Patients": registers a new walk-in (cash) patient under the next number of the
// walk-in series. A successful save hands the new number to out-patient request entry
// (frmOutRequest, not shown), puts the last name into the walk-in pick list's search box and
// sets NewEntry; the opener reads NewEntry after the window closes.
#include <QString>

#include "platform/db/values.h"
#include "platform/ui/form.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmAddWalkIn : public ui::Form {
  Q_OBJECT
 public:
  frmAddWalkIn();

  bool NewEntry = false;  // read: True after a save, False after "Exit w/o Saving"
  QString PatOrNum;       // write: official-receipt number handed on to request entry
  db::Currency PatAmount; // write: the amount paid on it

  QLineEdit* txtLastName;
  QLineEdit* txtFirstName;
  QLineEdit* txtMiddleName;
  QRadioButton* optCivil[6];
  QRadioButton* optSex[2];
  QDateEdit* mskBdate;
  QLineEdit* txtAge;
  QLineEdit* txtHouse;
  QLineEdit* txtBarangay;
  QLineEdit* txtZipCode;
  QPushButton* cmdTown;
  QLineEdit* txtTown;
  QPushButton* cmdSave;
  QPushButton* cmdIgnore;
  QPushButton* cmdExit;

  void cmdSave_Click();
  void cmdIgnore_Click();
  void cmdExit_Click();
  void cmdTown_Click();
  // Enter in the town-code box: the towns matching its text.
  void txtZipCode_Search();
  // Leaving the town box after typing in it.
  void txtTown_Validate();
  // Leaving the birth date: the age from it, or "Enter Birth Date." when there is none; false
  // keeps the focus on the picker.
  bool mskBdate_Validate();

  // The picker holds no date.
  bool BirthDateEmpty() const;
  bool Changed() const { return m_changed; }

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void searchTown(const QString& text);
  void boxChanged(const QString& text);
  void clearBirthDate();
  bool validatingFocus() const;

  bool m_changed = false;
  bool m_townTyped = false;
  QString m_birthDateText;
};
