#pragma once
// The three charge screens with the surcharge boxes, opened as their users open them on a patient
// charged nothing yet, for the edit sequences of charge_edit_script.h; and the lines each one
// saved, read back as "item quantity amount Stat". The receivable request screen beside them.
//
//   frmRequest* screen = nullptr;
//   const ChargeScreen s = testsupport::OpenRequestScreen(screen, "240101");
//   s.play({...});  ...  EXPECT_EQ(testsupport::SavedRequestLines("240101"), ...);
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "cash_assessment/frmAssessment.h"
#include "core/globals.h"
#include "inpatient_requests/frmRequest.h"
#include "outpatient_requests/frmOutRequest.h"
#include "patients/frmCashWalkIn.h"
#include "platform/db/connection.h"
#include "platform/ui/charge_grid.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/script.h"
#include "receivables/frmReceivableRequest.h"
#include "support/charge_edit_script.h"
#include "support/test_database.h"

namespace testsupport {

// The in-patient request screen of `patient`, its requests and today's bills gone.
inline ChargeScreen OpenRequestScreen(frmRequest*& screen, const QString& patient) {
  OwnerConnection(*gConn)->Execute("DELETE FROM BILLING..tbBillDailyBill");
  OwnerConnection(*gConn)->Execute("DELETE FROM CLINICAL_AREA..tbPulmoMaster");
  screen = &ui::form<frmRequest>();
  screen->PatIdNum = patient;
  screen->CashBasis = false;
  screen->PatientType = "I";
  screen->NurseCommnunication = false;
  screen->Show();
  return {screen->grdInput, screen->chkStat, screen->chkHoliday, screen->chkStatFee, screen->grdMarkup, screen->cmdSave, 3};
}

// The out-patient request screen as Charge Entry shows it for the registered visit `visit`.
inline frmOutRequest& ShowOutRequestForVisit(const QString& visit) {
  ui::Form& f = *ui::formByName(QStringLiteral("frmOutRequest"));
  f.setProperty("IdNumber", visit);
  f.setProperty("CashBasis", false);
  f.setProperty("CashOrNum", QString());
  f.setProperty("NurseCommnunication", false);
  f.setProperty("ShowListPatient", true);
  f.Show();
  return ui::form<frmOutRequest>();
}

// The same, on a visit charged nothing yet, with the surcharge and mark-up boxes shown.
inline ChargeScreen OpenOutRequestScreen(frmOutRequest*& screen, const QString& visit) {
  OwnerConnection(*gConn)->Execute("DELETE FROM BILLING..tbBillDailyBill");
  OwnerConnection(*gConn)->Execute("DELETE FROM CLINICAL_AREA..tbPulmoMaster");
  gIsMarkup = true;
  gIsAllowMarkup = true;
  screen = &ShowOutRequestForVisit(visit);
  return {screen->grdInput, screen->chkStat, screen->chkHoliday, screen->chkStatFee, screen->grdMarkup, screen->cmdSave, 3};
}

// The cash assessment of in-patient 240101 (class C), chosen from the cash pick list, with the
// surcharge and mark-up boxes shown.
inline ChargeScreen OpenAssessmentScreen(frmAssessment*& screen) {
  OwnerConnection(*gConn)->Execute("DELETE FROM BILLING..tbCashAssessment");
  gIsMarkup = true;
  gIsAllowMarkup = true;
  ui::formByName(QStringLiteral("frmAssessment"))->Show();
  screen = &ui::form<frmAssessment>();
  screen->optType[2]->setChecked(true);
  QTest::keyClicks(screen->txtSname, "dela");
  ui::script().expectModal("frmCashWalkIn", [](ui::Form& form) {
    auto& list = static_cast<frmCashWalkIn&>(form);
    for (int r = 1; r < list.MSHflexCash->Rows(); ++r)
      if (list.MSHflexCash->TextMatrix(r, 2) == "240101") list.MSHflexCash->setRow(r);
    list.cmdOK->click();
  });
  QTest::keyClick(screen->txtSname, Qt::Key_Return);
  return {screen->grdTable, screen->chkStat, screen->chkHoliday, screen->chkStatFee, screen->grdMarkup, screen->cmdSave,
          frmAssessment::kParticular};
}

// The receivable request screen (late charges) of the billed admission or visit `idNum`, with a
// requesting doctor; it has no surcharge boxes, so only cell edits and Save are played on it.
inline ChargeScreen OpenReceivableRequestScreen(frmReceivableRequest*& screen, const QString& idNum, const QString& type) {
  ui::Form& f = *ui::formByName(QStringLiteral("frmReceivableRequest"));
  f.setProperty("IdNumber", idNum);
  f.setProperty("PType", type);
  f.Show();
  screen = &ui::form<frmReceivableRequest>();
  screen->txtDoctorID->setText(QStringLiteral("D0101"));
  return {screen->grdInput, nullptr, nullptr, nullptr, nullptr, screen->cmdSave, 3};
}

// Each saved request line of `idNum`, in the order saved.
inline QStringList SavedRequestLines(const QString& idNum) {
  QStringList out;
  for (db::Recordset rs = gConn->Execute("SELECT ItemID + ' ' + CAST(Quantity AS varchar) + ' ' + CAST(Amount AS varchar) + ' ' + "
                                         "Stat FROM CLINICAL_AREA..tbPulmoMaster WHERE IdNum = '" + idNum + "' ORDER BY RequestNum");
       !rs.Eof(); rs.MoveNext())
    out << rs.Fields(0).Text();
  return out;
}

// Each saved assessment line, by item.
inline QStringList SavedAssessmentLines() {
  QStringList out;
  for (db::Recordset rs = gConn->Execute("SELECT ItemID || ' ' || CAST(Quantity AS varchar) || ' ' || CAST(Amount AS varchar) || ' ' || "
                                         "Stat FROM BILLING..tbCashAssessment ORDER BY ItemID");
       !rs.Eof(); rs.MoveNext())
    out << rs.Fields(0).Text();
  return out;
}

}  // namespace testsupport
