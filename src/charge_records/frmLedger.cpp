/*
 * Looks a patient up by ID number, keeps the values found, and on request has the database build
 * that patient's ledger and opens it as a report. Data passes from the listing component through
 * lookUp into m_patient and m_kind, and Print_Ledger takes the procedure's arguments and the
 * report's parameters from there. The view button is the gate between the two steps: off from
 * Form_Load and after a failed look-up, on after a successful one. Changing the type box after a
 * look-up does not alter what is printed, because m_kind was fixed by the look-up.
 */
#include "charge_records/frmLedger.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>

#include "core/frmViewReport.h"
#include "core/globals.h"
#include "core/report_runner.h"
#include "components/current_user.h"
#include "platform/components/key_press.h"
#include "components/sivrane.h"
#include "platform/db/quote.h"
#include "platform/reports/report.h"
#include "platform/reports/view.h"
#include "platform/ui/handler.h"
#include "ui_frmLedger.h"
#include "platform/db/statement.h"

frmLedger::frmLedger() : ui::Form(QStringLiteral("frmLedger")), ui_(std::make_unique<Ui::frmLedger>()) {
  ui_->setupUi(this);
  cmbPatientCode = ui_->cmbPatientCode;
  txtIdNum = ui_->txtIdNum;
  txtHospNum = ui_->txtHospNum;
  txtLastName = ui_->txtLastName;
  txtFirstName = ui_->txtFirstName;
  txtMiddleName = ui_->txtMiddleName;
  cmdView = ui_->cmdView;
  cmdClose = ui_->cmdClose;
  cmdView->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  cmdClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

  if (gKeyPress) gKeyPress->AllUppers(txtIdNum);
  cmbPatientCode->installEventFilter(this);
  txtIdNum->installEventFilter(this);
  ui::connectHandler(cmdView, &QPushButton::clicked, this, &frmLedger::cmdView_Click);
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, [this] { Unload(); });
  // Seeds the same twelve names lookUp fills, so a report parameter with one of these names is
  // given an empty value rather than left unset. Keep both lists alike, in capitals.
  for (const char* name : {"PATIENT", "ADDRESS1", "ADDRESS2", "ACCTNO", "COMPANY", "ADMISSION", "HOSPITALNO", "ROOM", "ADMITTED",
                           "ADMITTEDTIME", "DISCHARGED", "DISCHARGEDTIME"})
    m_patient.insert(QString::fromLatin1(name), QString());
}

// Defined here because unique_ptr must see the complete Ui::frmLedger to delete it, and the header
// only forward-declares that class.
frmLedger::~frmLedger() = default;

void frmLedger::Form_Load() {
  cmbPatientCode->setCurrentIndex(0);
  // A ledger is only built for a patient looked up in this opening.
  cmdView->setEnabled(false);
}

bool frmLedger::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == cmbPatientCode) {
      const QString letter = key->text().toUpper();
      if (letter == QLatin1String("I")) cmbPatientCode->setCurrentIndex(0);
      if (letter == QLatin1String("O")) cmbPatientCode->setCurrentIndex(1);
      if ((enter || letter == QLatin1String("I") || letter == QLatin1String("O")) && txtIdNum->isVisible()) txtIdNum->setFocus();
    } else if (watched == txtIdNum && enter) {
      // Enter in the ID box is used up by the look-up and goes no further.
      ui::RunHandler([this] { lookUp(); });
      return true;
    }
  }
  return ui::Form::eventFilter(watched, event);
}

void frmLedger::lookUp() {
  const bool inpatient = cmbPatientCode->currentIndex() == 0;
  const int listing = inpatient ? clsSivrane::kInpatients : clsSivrane::kOutpatients;
  if (!gExamSearch || !gExamSearch->PatientListing(txtIdNum->text(), listing, true)) {
    // A failed look-up of either kind leaves nothing to build a ledger for.
    cmdView->setEnabled(false);
    return;
  }
  // Both kinds of patient share one record type, so the code below serves either; the type box
  // decides which of the two records is read.
  const clsListedPatient& p = inpatient ? gExamSearch->Inpatient : gExamSearch->Outpatient;
  txtIdNum->setText(p.IdNumber);
  txtHospNum->setText(p.HospitalNumber);
  txtLastName->setText(p.LastName);
  txtFirstName->setText(p.FirstName);
  txtMiddleName->setText(p.MiddleName);
  cmdView->setEnabled(true);
  if (cmdView->isVisible()) cmdView->setFocus();
  // Stored with the values it belongs to: the procedure must get the kind of the patient found,
  // not whatever the type box shows when the view button is pressed.
  m_kind = inpatient ? QStringLiteral("I") : QStringLiteral("O");
  // Replaces the whole table, so nothing of an earlier patient survives. The separators are added
  // even when a part is empty: a street without a barangay gives the street followed by a comma
  // and a space.
  m_patient = {
      {QStringLiteral("PATIENT"), p.LastName + QStringLiteral(", ") + p.FirstName + QLatin1Char(' ') + p.MiddleName},
      {QStringLiteral("ADDRESS1"), p.HouseStreet + QStringLiteral(", ") + p.Barangay},
      {QStringLiteral("ADDRESS2"), p.Town + QStringLiteral(", ") + p.Province},
      {QStringLiteral("ACCTNO"), p.AccountNum},
      {QStringLiteral("COMPANY"), p.Company},
      {QStringLiteral("ADMISSION"), p.IdNumber},
      {QStringLiteral("HOSPITALNO"), p.HospitalNumber},
      {QStringLiteral("ROOM"), inpatient ? p.RoomID : QStringLiteral("OP")},
      {QStringLiteral("ADMITTED"), p.AdmDate},
      {QStringLiteral("ADMITTEDTIME"), p.AdmTime},
      {QStringLiteral("DISCHARGED"), p.DcrDate},
      {QStringLiteral("DISCHARGEDTIME"), p.DcrTime},
  };
}

void frmLedger::cmdView_Click() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The guard puts the cursor back on every way out, including an exception from the database or
  // the report.
  const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  Print_Ledger();
}

void frmLedger::Print_Ledger() {
  // The same code goes to the procedure and to the USERID parameter, so the ledger is built and
  // shown under one user.
  const QString user = gCurrentUser ? gCurrentUser->employeecode() : gEmployeeCode;
  CurrentUserConnection().Execute(db::Sql(QStringLiteral("Clinical_Area..spPulmo_Ledger %1,%2,%3,%4"),
        m_kind, PatientValue(QStringLiteral("ADMISSION")), gDeptCode, user));
  std::shared_ptr<reports::Report> report = reports::Report::Open(modMain::ProgramPath(QStringLiteral("\\Reports\\KVDLedger.rpt")));
  report->SetCompanyName(gCompany);
  report->SetCompanyAddress(gAddress);
  for (reports::DatabaseTable& table : report->Tables()) modMain::Set_TableLogOn(table, QStringLiteral("CLINICAL_AREA"));
  const QHash<QString, QString> fixed = {
      {QStringLiteral("HOSPITAL"), gCompany},
      {QStringLiteral("ADDRESS"), gAddress},
      {QStringLiteral("TIN"), QString()},
      {QStringLiteral("TITLE"), QStringLiteral("Patient's KVD Ledger")},
      {QStringLiteral("USERID"), user},
  };
  // Matched by name in any case; a field of another name stays without a value.
  for (reports::ParameterField& field : report->ParameterFields()) {
    // Hash keys are matched exactly, hence the capitals: a field called "Patient" finds "PATIENT".
    // The fixed values are tried first, so they would win over a patient value of the same name.
    const QString name = field.Name().toUpper();
    if (fixed.contains(name)) field.SetCurrentValue(fixed.value(name));
    else if (m_patient.contains(name)) field.SetCurrentValue(m_patient.value(name));
  }
  report->Refresh();

  // Until the release at the end the unique_ptr owns the window, so a failure while the report is
  // being set up destroys it and leaves this form open.
  auto window = std::make_unique<frmViewReport>();
  window->setWindowTitle(QStringLiteral("PATIENT'S LEDGER"));
  window->CRViewer1->setReportSource(report);
  window->CRViewer1->setDisplayGroupTree(false);
  window->CRViewer1->ViewReport();
  Unload();
  // From here the report window alone holds the report, and deletes itself when closed.
  window.release()->Show();
}

KAVDELL_REGISTER_FORM(frmLedger)
