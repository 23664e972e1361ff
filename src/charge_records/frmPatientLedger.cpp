/*
 * Opens a departmental statement of account for one patient, found by a route that depends on the
 * type box. Enter in the entry box leads to txtRequestEntry_Enter, which validates an admission or
 * runs the registered-OPD search, and both routes end in showLedger. The out-patient's ID does not
 * come back as a result: it is read from frmDisplayOutPatient, and counts only while gOPDRowChosen
 * is set.
 */
#include "charge_records/frmPatientLedger.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "charge_records/patient_entry.h"
#include "charge_records/registered_opd_pick.h"
#include "core/globals.h"
#include "core/report_runner.h"
#include "patients/frmDisplayOutPatient.h"
#include "patients/patient_globals.h"
#include "components/patient_search.h"
#include "platform/ui/msgbox.h"
#include "ui_frmPatientLedger.h"

frmPatientLedger::frmPatientLedger() : ui::Form(QStringLiteral("frmPatientLedger")), ui_(std::make_unique<Ui::frmPatientLedger>()) {
  ui_->setupUi(this);
  cboPatientType = ui_->cboPatientType;
  txtRequestEntry = ui_->txtRequestEntry;
  lblRequestEntry = {ui_->lblRequestEntry_0, ui_->lblRequestEntry_1, ui_->lblRequestEntry_2, ui_->lblRequestEntry_3,
                     ui_->lblRequestEntry_4};

  setEscapeUnloads(true);
  new charge_records::PatientEntry(cboPatientType, txtRequestEntry, [this] { Enable_Entry(); }, [this] { txtRequestEntry_Enter(); });
}

frmPatientLedger::~frmPatientLedger() = default;

void frmPatientLedger::Form_Load() {
  // Keeps Enable_Entry from moving the focus while the form is still loading.
  m_loading = true;
  txtRequestEntry->clear();
  for (QLabel* label : lblRequestEntry) label->clear();
  cboPatientType->setCurrentIndex(0);
  Enable_Entry();
  cboPatientType->setEnabled(true);
  m_loading = false;
}

void frmPatientLedger::Enable_Entry() {
  cboPatientType->setEnabled(true);
  txtRequestEntry->setEnabled(true);
  if (!m_loading) txtRequestEntry->setFocus();
}

bool frmPatientLedger::Search_RegisteredOPD() {
  return charge_records::SearchRegisteredOPD(txtRequestEntry->text(), charge_records::kLedgerPick);
}

void frmPatientLedger::txtRequestEntry_Enter() {
  if (cboPatientType->currentIndex() == 0) {
    // A failed validation ends here without a message from this form, and the typed text stays.
    if (!gPatientSearch || !gPatientSearch->ValidateAdmission(txtRequestEntry->text())) return;
    txtRequestEntry->clear();
    showLedger(gPatientSearch->Admission->IdNumber.trimmed(), QStringLiteral("In Patient Ledger"));
    return;
  }
  if (!Search_RegisteredOPD()) {
    ui::MsgBox(QStringLiteral("OPD Patient Not Found!"), ui::vbOKOnly);
    return;
  }
  // A pick list closed without a choice prints nothing: its IDNum is an earlier pick's.
  if (!gOPDRowChosen) return;
  // The entry and the labels are cleared only once the report has opened; otherwise they stay for
  // another try.
  if (showLedger(ui::form<frmDisplayOutPatient>().IDNum, QStringLiteral("Out Patient Ledger"))) {
    txtRequestEntry->clear();
    for (int i : {0, 2, 3}) lblRequestEntry[size_t(i)]->clear();
  }
}

bool frmPatientLedger::showLedger(const QString& idNum, const QString& caption) {
  // The parameters go by position, and the ID number fills both the first and the fourth place.
  if (!modMain::Open_Report(modMain::ProgramPath(QStringLiteral("\\Reports\\soa_departmental.rpt")), QStringLiteral("BILLING"),
                            {idNum, gAddress, gDeptCode.trimmed(), idNum}))
    return false;
  modMain::Show_Report(false, caption, false);
  return true;
}

KAVDELL_REGISTER_FORM(frmPatientLedger)
