#include "outpatient_requests/frmOutRequest.h"

#include <QLineEdit>
#include <QPushButton>

#include "core/globals.h"
#include "core/modStoredProcs.h"
#include "core/request_posting.h"
#include "inpatient_requests/request_header.h"
#include "inpatient_requests/request_lines.h"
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
  return true;
}

QString frmOutRequest::openLogText() const { return QStringLiteral("Open Out-Patient Request Entry Form; "); }
QString frmOutRequest::exitLogText() const { return QStringLiteral("Exit Out-Patient Request Entry Form; "); }

void frmOutRequest::fillRequest(posting::Request& request) const {
  request.patientKind = QStringLiteral("O");
  // Every slip of this screen is an out-patient's, a walk-in's numeric hospital number included.
  request.slipKind = QStringLiteral("O");
  request.userLogAction = QStringLiteral("SAVE OPD CHARGES ");
  request.userLogNamesSlip = true;
  request.unflaggedDepts = {QStringLiteral("RU"), QStringLiteral("RN")};
  request.billsUnitPrice = true;
  request.markupPercent = 0;
}

void frmOutRequest::afterSave() { modStoredProcs::Show_NextChargeSlip(); }

void frmOutRequest::afterUnload() {}

void frmOutRequest::showEvent(QShowEvent* event) {
  frmRequest::showEvent(event);
  if (CashBasis && cmdSavePrint->isVisible()) cmdSavePrint->setFocus();
}
