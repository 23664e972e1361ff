// The sub-menu dispatcher: each sub-menu button checks its right, then opens its form, runs its
// report, pops up a menu of the menu bar, or acts.
#include "core/frmPassEntry.h"
#include "core/globals.h"
#include "main_window/frmMainMenu.h"
#include "platform/ui/hand_over.h"
#include "platform/ui/msgbox.h"

namespace {

// The buttons that only open a form once their right is granted.
struct FormItem {
  int category;
  int position;
  const char* right;
  const char* form;
};
constexpr FormItem kFormItems[] = {
    {0, 0, "1", "frmAssessment"},       {0, 4, "5", "frmPHEntry"},        {0, 5, "5", "frmCSEntry"},
    {1, 1, "7", "frmResultInquiry"},    {2, 1, "9", "frmRePrinting"},     {2, 2, "10", "frmPatientLedger"},
    {3, 4, "18", "frmListAssessment"},  {3, 5, "19", "frmPHStatus"},      {3, 6, "19", "frmCSRStatus"},
};

constexpr int item(int category, int position) { return category * 10 + position; }

}  // namespace

QString frmMainMenu::ButtonRight(const QString& formName) {
  for (const FormItem& f : kFormItems)
    if (formName == QLatin1String(f.form)) return QString::fromLatin1(f.right);
  return QString();
}

void frmMainMenu::Discharge_Notice() {
  if (Granted(QStringLiteral("4"))) Open_DischargeNotice();
}

void frmMainMenu::Run_SubMenu(int Index) {
  for (const FormItem& f : kFormItems) {
    if (f.category != m_category || f.position != Index) continue;
    if (Granted(QString::fromLatin1(f.right))) ui::OpenForm(QString::fromLatin1(f.form));
    return;
  }
  switch (item(m_category, Index)) {
    case item(0, 1):  // Charge Entry
      if (Granted(QStringLiteral("2"))) Open_ChargeEntry();
      break;
    case item(0, 2):  // In-Patient Request Entry
      if (Granted(QStringLiteral("3"))) Open_PatientList();
      break;
    case item(0, 3):  // Discharge Notice
      Discharge_Notice();
      break;
    case item(1, 0):  // Result Entry
    case item(2, 0):  // Request Cancellation
      if (Granted(m_category == 1 ? QStringLiteral("6") : QStringLiteral("8"))) {
        gIsCancelMode = m_category == 2;
        ui::OpenForm(QStringLiteral("frmResultEntry"));
      }
      break;
    case item(2, 3):  // Census by Station
    case item(2, 4):  // All Patient Census
      if (Granted(Index == 3 ? QStringLiteral("11") : QStringLiteral("12"))) Run_CensusReport(Index == 4);
      break;
    case item(2, 5):  // Receivable Entry
      if (WithRights(QStringLiteral("20")))
        ui::OpenForm(QStringLiteral("frmReceivableSearch"));
      else
        ui::MsgBox(QStringLiteral("Unauthorized Access."));
      break;
    case item(3, 0):  // Audit Report
      if (AtQasSite())
        PopupMenu(mnuAuditReport);
      else if (Granted(QStringLiteral("14")))
        Run_TransactionReport();
      break;
    case item(3, 1):  // Statistical Report
      if (!Granted(QStringLiteral("15"))) break;
      if (AtQasSite())
        PopupMenu(mnuStat);
      else
        Run_StatisticalReport();
      break;
    case item(3, 2):  // Monthly Report
      if (Granted(QStringLiteral("16"))) PopupMenu(mnuReportMonthly);
      break;
    case item(3, 3):  // Daily Income Report
      if (Granted(QStringLiteral("17"))) PopupMenu(mnuReport);
      break;
    case item(4, 0):  // Quit Application
      if (ConfirmExit()) Unload();
      break;
    case item(4, 1):  // User Rights, behind the site password
      if (!ui::OpenForm(QStringLiteral("frmPassEntry"))) break;
      if (ui::form<frmPassEntry>().CanAccess())
        ui::OpenForm(QStringLiteral("frmUserRights"));
      else
        ui::MsgBox(QStringLiteral("Access denied"), ui::vbCritical);
      break;
  }
}
