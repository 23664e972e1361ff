#pragma once
// The billed-patient search, the entry to late charges: the patients whose bill has run, listed
// for a typed text; a chosen line whose account still takes late charges opens the receivable
// request screen by name, with its admission or visit number and patient type.
#include <QString>

#include <memory>

#include "platform/ui/form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class FlexGrid;
}
namespace Ui {
class frmReceivableSearch;
}

class frmReceivableSearch : public ui::Form {
  Q_OBJECT
  Q_PROPERTY(QString ListCaption MEMBER ListCaption)
  Q_PROPERTY(QString PatientQuery MEMBER PatientQuery)
  Q_PROPERTY(QString CurrentCaption MEMBER CurrentCaption)
  Q_PROPERTY(bool EnableAddPatient READ enableAddPatient WRITE setEnableAddPatient)
  Q_PROPERTY(QString PatientRecord MEMBER PatientRecord)

 public:
  frmReceivableSearch();
  ~frmReceivableSearch() override;

  QString ListCaption;
  QString PatientQuery;  // stored only
  QString CurrentCaption;
  QString PatientRecord;
  bool enableAddPatient() const { return false; }
  void setEnableAddPatient(bool on) { m_enableAddPatient = on; }

  // True when the account of the admission or visit no longer takes late charges.
  static bool Check_IfAccountClosed(const QString& IdNum);

  QComboBox* cmbSearch;
  QLineEdit* txtSearch;
  QLabel* lblLabel0;
  QCheckBox* chkCurrent;
  ui::FlexGrid* grdTable;
  QPushButton *cmdSelect, *cmdClose;

  void Search_BilledPatients();
  void Select_Patient(int Row);

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Initialize_Grid();
  void cmdSelect_Click();

  std::unique_ptr<Ui::frmReceivableSearch> m_ui;
  bool m_enableAddPatient = false;
};
