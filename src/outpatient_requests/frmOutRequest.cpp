#include "outpatient_requests/frmOutRequest.h"

#include <QLineEdit>
#include <QPushButton>

#include "core/charge_rule.h"
#include "core/frmCdfViewing.h"
#include "core/globals.h"
#include "core/modCDF.h"
#include "core/modStoredProcs.h"
#include "core/request_posting.h"
#include "inpatient_requests/request_header.h"
#include "inpatient_requests/request_lines.h"
#include "platform/agent/agent.h"
#include "platform/db/statement.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmOutRequest.h"

KAVDELL_REGISTER_FORM(frmOutRequest)

frmOutRequest::frmOutRequest()
    : frmRequest(QStringLiteral("frmOutRequest"), [](QDialog* form) {
        Ui::frmOutRequest layout;
        layout.setupUi(form);
      }) {
  PatientType = QStringLiteral("O");
  m_lines->Outpatient = true;
  // An "MD" line here is a doctor's fee and nothing else; a doctor named by the code "MD" waits
  // for the fee.
  m_road.mdLineTakesExams = false;
  m_road.doctorWaitsForFee = true;
  // The deposit-fund figures were worked out at load.
  ui::connectHandler(cmdViewCDF, &QPushButton::clicked, this, [] { ui::form<frmCdfViewing>().ShowModal(); });
}

bool frmOutRequest::loadHeader() {
  VisitDoctorID.clear();
  HmoFlag.clear();
  const RequestHeader header = RequestHeader::Of(*this);
  bool found = false;
  if (CashBasis) {
    found = header.LoadWalkIn(PatIdNum);
  } else if (const std::optional<RequestHeader::Visit> visit = header.LoadVisit(PatIdNum)) {
    found = true;
    VisitDoctorID = visit->doctorId;
    HmoFlag = visit->hmoFlag;
  }
  if (!found) {
    // Charging a patient nobody can see would bill the wrong one: the screen stays closed.
    ui::MsgBox(QStringLiteral("Patient not found."), ui::vbOKOnly | ui::vbInformation, QStringLiteral("Message"));
    return false;
  }
  AttendingDoctorCode = VisitDoctorID;
  m_lines->HmoFlag = HmoFlag;
  cmdViewCDF->setVisible(modCDF::Get_PatientCDF(txtIdNum->text().trimmed(), txtHospNum->text().trimmed()));
  return true;
}

QString frmOutRequest::openLogText() const { return QStringLiteral("Open Out-Patient Request Entry Form; "); }
QString frmOutRequest::exitLogText() const { return QStringLiteral("Exit Out-Patient Request Entry Form; "); }

// Every item the stations still wait for on the visit, whichever of its requests was chosen.
QString frmOutRequest::nurseItemsStatement() const {
  return db::Sql(QStringLiteral("Clinical_Area..sp_pulmocommsearchexam %1"), PatIdNum);
}

void frmOutRequest::fillRequest(posting::Request& request) const {
  request.patientKind = QStringLiteral("O");
  // Every slip of this screen is an out-patient's, a walk-in's numeric hospital number included.
  request.slipKind = QStringLiteral("O");
  request.userLogAction = QStringLiteral("SAVE OPD CHARGES ");
  request.userLogNamesSlip = true;
  request.unflaggedDepts = {QStringLiteral("RU"), QStringLiteral("RN")};
  request.billsUnitPrice = true;
  request.markupPercent = 0;
  // A walk-in paying cash is no station's patient: the station keeps no record of it.
  request.cashBasisLogsNurseBook = false;
  request.savedText = QStringLiteral("Data Successfully Saved! ChargeSlip No. : ");
}

void frmOutRequest::afterSave() { modStoredProcs::Show_NextChargeSlip(); }

void frmOutRequest::afterUnload() {
  // The main window's character that announced the screen says no more once it is closed.
  for (agent::Character* bonzi : agent::LoadedCharacters(QStringLiteral("Bonzi"))) bonzi->Stop();
}

QString frmOutRequest::stockLimitText(const QString& onHand) const {
  return QStringLiteral("Available stock on hand for this item is: (") + onHand +
         QStringLiteral(")\r\nPlease enter a quantity not greater than the stock on hand.");
}

charges::Screen frmOutRequest::chargeScreen() const { return charges::Screen::OutPatientRequest; }

void frmOutRequest::showEvent(QShowEvent* event) {
  frmRequest::showEvent(event);
  if (CashBasis && cmdSavePrint->isVisible()) cmdSavePrint->setFocus();
}
