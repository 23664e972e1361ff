#pragma once
// "Patient's Ledger": the department's ledger of one admission or visit. The user finds the
// patient through the listing component; "&View" has the database build the ledger for this
// user (spPulmo_Ledger) and shows KVDLedger.rpt, its parameters given by name, in a modeless
// report window, closing this form.
#include <QHash>
#include <QString>
#include <memory>

#include "platform/ui/form.h"

class QComboBox;
class QLineEdit;
class QPushButton;
namespace Ui {
class frmLedger;
}

class frmLedger : public ui::Form {
  Q_OBJECT
 public:
  frmLedger();
  ~frmLedger() override;

  QComboBox* cmbPatientCode;
  QLineEdit* txtIdNum;
  QLineEdit* txtHospNum;
  QLineEdit* txtLastName;
  QLineEdit* txtFirstName;
  QLineEdit* txtMiddleName;
  QPushButton* cmdView;
  QPushButton* cmdClose;

  // The patient values of the latest successful look-up, by the report parameter that gets each.
  QString PatientValue(const QString& parameter) const { return m_patient.value(parameter.toUpper()); }

  void cmdView_Click();

 protected:
  void Form_Load() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void lookUp();
  void Print_Ledger();

  std::unique_ptr<Ui::frmLedger> ui_;
  QHash<QString, QString> m_patient;
  QString m_kind = QStringLiteral("I");  // "I" or "O": the kind of the patient looked up
};
