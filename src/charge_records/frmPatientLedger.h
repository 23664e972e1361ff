#pragma once
// "Patient's KVD Ledger": the billing department's statement of account (soa_departmental.rpt)
// of an in-patient found by admission number, or of a registered out-patient chosen in the
// registered-OPD pick list. Stores nothing and writes no log.
#include <QString>
#include <array>
#include <memory>

#include "platform/ui/form.h"

class QComboBox;
class QLabel;
class QLineEdit;
namespace Ui {
class frmPatientLedger;
}

class frmPatientLedger : public ui::Form {
  Q_OBJECT
  // Written by the pick list with the chosen registration.
  Q_PROPERTY(QString Company MEMBER Company)
  Q_PROPERTY(QString AccountNum MEMBER AccountNum)
 public:
  frmPatientLedger();
  ~frmPatientLedger() override;

  // The registered-OPD search with the entry text: true when a registration matched (the pick
  // list was then shown), whether or not a row was chosen.
  bool Search_RegisteredOPD();

  QString Company;
  QString AccountNum;

  QComboBox* cboPatientType;
  QLineEdit* txtRequestEntry;
  // 0 "Hospital #", 1 "Station", 2 "Name" (the discharge date after a pick), 3 "Room" (the
  // admission date after a pick), 4 "Doctor".
  std::array<QLabel*, 5> lblRequestEntry{};

 protected:
  void Form_Load() override;

 private:
  void Enable_Entry();
  void txtRequestEntry_Enter();
  bool showLedger(const QString& idNum, const QString& caption);

  std::unique_ptr<Ui::frmPatientLedger> ui_;
  bool m_loading = false;
};
