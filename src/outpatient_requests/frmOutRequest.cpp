#include "outpatient_requests/frmOutRequest.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include "core/globals.h"
#include "core/modStoredProcs.h"
#include "core/request_posting.h"
#include "inpatient_requests/request_lines.h"
#include "platform/clock.h"
#include "platform/components/patient.h"
#include "platform/components/patient_search.h"
#include "platform/db/conversions.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/ui/msgbox.h"
#include "ui_frmOutRequest.h"

KAVDELL_REGISTER_FORM(frmOutRequest)

namespace {

// A date column as the header shows it ("" for Null or empty).
QString dateText(const db::Field& field) {
  const QString text = field.Text().trimmed();
  if (text.isEmpty()) return QString();
  const std::optional<QDateTime> at = db::ParseDateText(text);
  return at ? at->toString(QStringLiteral("MM/dd/yyyy")) : text;
}

}  // namespace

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
  const bool found = CashBasis ? loadCashPatient() : loadVisit();
  if (!found) {
    // Charging a patient nobody can see would bill the wrong one: the screen stays closed.
    ui::MsgBox(QStringLiteral("Patient not found."), ui::vbOKOnly | ui::vbInformation, QStringLiteral("Message"));
    return false;
  }
  txtRoom->setText(QStringLiteral("OPD"));
  AttendingDoctorCode = VisitDoctorID;
  m_lines->HmoFlag = HmoFlag;
  return true;
}

bool frmOutRequest::loadCashPatient() {
  db::Recordset rs = gConn->Execute(QStringLiteral("Clinical_Area..sp_pulmosearchcashpatient ") + db::Quote(PatIdNum));
  if (!rs.IsOpen() || rs.Eof()) return false;
  txtIdNum->setText(PatIdNum);
  txtHospNum->setText(rs[QStringLiteral("HospNum")].Text());
  txtAdmDate->setText(QLocale().toString(clk::workstationNow().date(), QLocale::ShortFormat));
  txtLname->setText(rs[QStringLiteral("LastName")].Text());
  txtFname->setText(rs[QStringLiteral("FirstName")].Text());
  txtMname->setText(rs[QStringLiteral("MiddleName")].Text());
  txtAge->setText(rs[QStringLiteral("Age")].Text());
  txtSex->setText(rs[QStringLiteral("Sex")].Text());
  txtBdate->setText(dateText(rs[QStringLiteral("BirthDate")]));
  return true;
}

bool frmOutRequest::loadVisit() {
  db::Recordset rs = gConn->Execute(QStringLiteral("Clinical_Area..sp_pulmosearchoutpatient ") + db::Quote(PatIdNum));
  if (!rs.IsOpen() || rs.Eof()) return false;
  const QString hospNum = rs[QStringLiteral("HospNum")].Text();
  txtIdNum->setText(PatIdNum);
  txtHospNum->setText(hospNum);
  txtAdmDate->setText(dateText(rs[QStringLiteral("AdmDate")]));
  VisitDoctorID = rs[QStringLiteral("doctorid1")].Text();
  txtDoctorID->setText(VisitDoctorID);
  txtDoctor->setText(rs[QStringLiteral("Doctor")].Text());
  txtCompany->setText(rs[QStringLiteral("Company")].Text());
  HmoFlag = rs[QStringLiteral("IsHmo")].Text();
  clsPatientMaster* master = gPatientSearch ? gPatientSearch->PatientMaster.get() : nullptr;
  if (master && master->LoadPatient(hospNum)) {
    txtLname->setText(master->LastName);
    txtFname->setText(master->FirstName);
    txtMname->setText(master->MiddleName);
    txtBdate->setText(master->BirthDate);
    txtAge->setText(ComputeAge(txtBdate->text()));
    txtSex->setText(master->Sex);
    txtBloodType->setText(master->BloodType);
  }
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
