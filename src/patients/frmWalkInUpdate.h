#pragma once
// "Update Walk-In File": corrects the personal data of a registered walk-in (cash) patient. The
// user finds the patient on the search tab, opens the record on the edit tab and saves it back,
// with an entry in the hospital-wide user-update log, in one transaction.
#include <QString>

#include <memory>

#include "platform/ui/form.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
namespace ui {
class FlexGrid;
}
namespace Ui {
class frmWalkInUpdate;
}

class frmWalkInUpdate : public ui::Form {
  Q_OBJECT
 public:
  frmWalkInUpdate();
  ~frmWalkInUpdate() override;

  QLabel* lblTitle;
  QTabWidget* ssWalkIn;
  QLineEdit* txtSearch;
  QComboBox* cmbSearchBy;
  ui::FlexGrid* grdTable;
  QPushButton* cmdEdit;
  QLineEdit* txtHospNum;
  QLineEdit* txtLastName;
  QLineEdit* txtFirstName;
  QLineEdit* txtMiddleName;
  QDateEdit* dtpBirthDate;
  QLineEdit* txtAge;
  QComboBox* cmbSex;
  QComboBox* cmbCivil;
  QLineEdit* txtAddress1;
  QLineEdit* txtAddress2;
  QLineEdit* txtZipCode;
  QToolButton* cmdZipCode;
  QLineEdit* txtAddress3;
  QPushButton* cmdSave;
  QPushButton* cmdClose;

  void Search();
  void cmdEdit_Click();
  // Fills the edit tab from the walk-in file; a number without a record changes nothing.
  void Load_WalkIn(const QString& HospNum);
  void cmdSave_Click();
  void cmdClose_Click();
  // The zip-code listing, opened with `text`.
  void ZipCode_LookUp(const QString& text);
  // The age in completed years from the birth date, written when the box says otherwise.
  void dtpBirthDate_LostFocus();

  bool BirthDateEmpty() const;
  void SetBirthDate(const QDate& date);  // an invalid date empties it

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Clear_Entry();
  void log(const char* text);
  std::unique_ptr<Ui::frmWalkInUpdate> ui_;
};
