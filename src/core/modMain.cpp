/*
 * Brings the program from sign-in to the main window. Main signs the user in, reads two settings
 * tables into globals, builds the shared search and patient components, records the sign-in and
 * then shows the main menu. The order matters: the components take the company name and department
 * from globals set earlier, and the login row is written only after the settings have been read. A
 * failure reported as an exception ends in a message and a False result, and a login row already
 * open is closed again where the database allows it.
 */
#include "core/modMain.h"

#include <stdexcept>

#include "core/globals.h"
#include "core/request_posting.h"
#include "main_window/frmMainMenu.h"
#include "platform/clock.h"
#include "platform/components/code_search.h"
#include "components/current_user.h"
#include "platform/components/drug.h"
#include "platform/components/key_press.h"
#include "components/patient.h"
#include "components/patient_search.h"
#include "components/sivrane.h"
#include "platform/db/datetime.h"
#include "platform/db/engine.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/msgbox.h"
#include "platform/db/statement.h"

namespace modGlobals {
// Main sets gDeptCode once more itself but leaves gDeptCode2 to this call.
void Init_Department(const QString& department) {
  if (department == QLatin1String("8")) {
    gDeptCode = QStringLiteral("PA");
    gDeptCode2 = QStringLiteral("PA");
  }
}
}  // namespace modGlobals

namespace modMain {

namespace {

// Derives from std::runtime_error so that the handler in Main catches it and shows its text, which
// travels as UTF-8 both ways.
class StartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Needs a signed-in gCurrentUser, as it runs on that user's connection. The returned recordset
// stands on its first row.
db::Recordset firstRow(const QString& sql, const QString& table) {
  db::Recordset rs = gCurrentUser->sqlconnection()->Execute(sql);
  if (rs.Eof()) throw StartupError(QStringLiteral("The settings table %1 has no row.").arg(table).toStdString());
  return rs;
}

// A null setting stops the start instead of passing as 0 or False, which could change prices or
// permissions unnoticed.
QVariant required(const db::Recordset& rs, const QString& column, const QString& table) {
  const QVariant v = rs[column].Value();
  if (v.isNull()) throw StartupError(QStringLiteral("The setting %1 of %2 is empty.").arg(column, table).toStdString());
  return v;
}

void readHospitalSettings() {
  const QString table = QStringLiteral("PATIENT_DATA..tbHospitalInfo");
  db::Recordset rs = firstRow(QStringLiteral("Select *,getdate() as ServerDate from PATIENT_DATA..tbHospitalInfo"), table);
  gCompany = db::Text(required(rs, QStringLiteral("Company"), table));
  gAddress = db::Text(required(rs, QStringLiteral("Address1"), table));
  gTitle = db::Text(required(rs, QStringLiteral("Title"), table));
  // The one column here that may be null without stopping the start.
  gTinNo = rs[QStringLiteral("TinNo")].Text();
  gMtsServerName = db::Text(required(rs, QStringLiteral("MtsServerName"), table));
  gClientName = db::Text(required(rs, QStringLiteral("ClientName"), table));
  gIsAllowWalkInEntry = db::Bool(required(rs, QStringLiteral("IsAllowWalkInEntry"), table));
  gServerDate = db::Text(required(rs, QStringLiteral("ServerDate"), table));
}

void readDepartmentSettings() {
  const QString table = QStringLiteral("Clinical_area..tbHospitalInfo");
  db::Recordset rs = firstRow(QStringLiteral("Select * from Clinical_area..tbHospitalInfo"), table);
  // Pairs a column with the global it fills. The lists are read in order, with HolidayRate between
  // them, so when IsCorvida and HolidayRate are both null the message names IsCorvida. A flag
  // added here needs a non-null column in the table, or the program will not start.
  struct Flag { const char* column; bool* global; };
  const Flag before[] = {{"IsMarkup", &gIsMarkup}, {"IsCorvida", &gIsCorvida}, {"IsAllowValidate", &gIsAllowValidate},
                         {"IsAllowBonzi", &gIsAllowBonzi}, {"IsAllowCashBasis", &gIsAllowCashBasis}, {"IsAllowMarkup", &gIsAllowMarkup}};
  for (const Flag& f : before) *f.global = db::Bool(required(rs, QString::fromLatin1(f.column), table));
  gHolidayRate = db::Number(required(rs, QStringLiteral("HolidayRate"), table));
  const Flag after[] = {
      {"IsHolidayRate", &gIsHolidayRate}, {"IsInterNationalRate", &gIsInterNationalRate},
      {"IsAllowChargeCashBasis", &gIsAllowChargeCashBasis}, {"isAllowERRate", &gIsAllowERRate},
      {"isAllowICURate", &gIsAllowICURate}, {"isAllowHMORate", &gIsAllowHMORate}, {"AllowZeroOnHand", &gAllowZeroOnHand},
      {"IsAllowAssessmentRateG", &gIsAllowAssessmentRateG}, {"AllowHMOSocializedPricing", &gAllowHMOSocializedPricing},
      {"IsAllowHMOPriceToAllPatients", &gIsAllowHMOPriceToAllPatients},
      {"IsCommunicationButtonEnable", &gIsCommunicationButtonEnable}, {"IsAllowPTResultEntryNew", &gIsAllowPTResultEntryNew},
      {"IsAllowPostToCash", &gIsAllowPostToCash}, {"ActivatePNF", &gActivatePNF}, {"isForBIR", &gIsForBIR},
      {"AllowHospitalASocializedPricing", &gAllowHospitalASocializedPricing},
      {"AllowUnrestrictedValidation", &gAllowUnrestrictedValidation}};
  for (const Flag& f : after) *f.global = db::Bool(required(rs, QString::fromLatin1(f.column), table));
}

}  // namespace

QVariant Get_NextLogSequence() {
  // A department server numbers the sign-in rows itself, whatever number a workstation sends.
  if (gCurrentUser->sqlconnection()->engine().dialect() == db::Dialect::Server) return QVariant();
  // With 41 as the highest number this gives 42. On an empty table Max is null and so is the sum,
  // so the row is there but its value is null.
  db::Recordset rs = gCurrentUser->sqlconnection()->Execute(
      QStringLiteral("Select Max(logsequence) + 1  as LogSequence from Clinical_Area..tbKVD_UserLogin"));
  if (rs.Eof()) return QVariant();
  return rs[QStringLiteral("LogSequence")].Value();
}

// Relies on gLoginConn and gLogAction, which Main sets beforehand.
void Open_LoginRow(const QString& employeeCode, const QString& loginDate) {
  const QString sequence = db::Text(Get_NextLogSequence());
  gLoginConn->Execute(db::Sql(QStringLiteral("Clinical_Area..SP_KVD_UserLogin %1,%2, %3, %4, ''"), sequence, employeeCode, gLogAction, loginDate));
}

// The row is found by employee code alone; the sequence number is not passed.
void Close_LoginRow(const QString& employeeCode) {
  gLoginConn->Execute(db::Sql(QStringLiteral("Clinical_Area..SP_KVD_UserLogin_Update %1"), employeeCode));
}

bool Main() {
  modGlobals::Init_Department(QStringLiteral("8"));
  // Taken before the sign-in window appears, so the login row carries the time the program was
  // started, not the time the sign-in succeeded.
  gLoginDate = db::RegionalText(clk::workstationNow());
  gLogAction = QStringLiteral("LogIn:");
  gCurrentUser = std::make_shared<clsCurrentUser>();
  gDeptCode = QStringLiteral("PA");
  gCurrentUser->PasswordDeptcode = QStringLiteral("PA");
  try {
    gCurrentUser->showmain();
  } catch (const std::exception& e) {
    ui::MsgBox(QStringLiteral("The program cannot start: ") + QString::fromUtf8(e.what()), ui::vbCritical,
               QStringLiteral("Critical Error"));
    return false;
  }
  // A sign-in that ends without a connection and without an error closes the program with no
  // message.
  if (!gCurrentUser->Connected()) return false;

  // Tells the handler at the end whether there is a row to close.
  bool loginRowOpen = false;
  try {
    db::ConnectionPtr conn = gCurrentUser->sqlconnection();
    conn->setDefaultDatabase(QStringLiteral("CLINICAL_AREA"));
    gLoginConn = conn;
    gEmployeeCode = gCurrentUser->employeecode();
    // a lock waited for in vain until the program runs is the sign-in's, not a save's
    const db::Doing signingIn(*conn, QStringLiteral("the sign-in"));

    // Read first because the components below need gCompany, and because a missing setting then
    // stops the start before any login row exists.
    readHospitalSettings();
    readDepartmentSettings();

    gKeyPress = std::make_shared<clsKeyPress>();
    gPatient = std::make_shared<clsPatient>();
    gPatientSearch = std::make_shared<clsPatientSearch>();
    gCodeSearch = std::make_shared<clsCodeSearch>();
    gExamSearch = std::make_shared<clsSivrane>(QString());

    gCodeSearch->MTS_Server = QString();
    gCodeSearch->Initialize_Classes();
    gCodeSearch->CompanyName = gCompany;
    gCodeSearch->SearchMode = true;
    gCodeSearch->Connection = gLoginConn;

    gExamSearch->Initialize_Classes();
    gExamSearch->InitConnection = gLoginConn;
    gExamSearch->Hospital = gCompany;
    gExamSearch->RevenueID = gDeptCode;

    Open_LoginRow(gEmployeeCode, gLoginDate);
    // Set only once the statement has gone through, so a failed insert is not followed by an
    // attempt to close the row.
    loginRowOpen = true;

    // This failure comes as a result, not an exception, so the handler below is not reached and
    // the row must be closed here. Should that closing throw, the handler reports it and tries
    // once more.
    if (!gPatientSearch->InitConnection(conn->ConnectionString(), QString())) {
      // The program ends here; the row just opened must not stay open for this user.
      Close_LoginRow(gEmployeeCode);
      return false;
    }

    // The same connection as gLoginConn, so the cursor location set next holds for both.
    gConn = conn;
    gConn->setCursorLocation(db::adUseClient);
    gPatient->OpenConnection(gConn->ConnectionString());
    // Both objects come from gPatient, so it has to exist and have its connection first.
    gAdmission = gPatient->clsAdmission();
    gPatientMaster = gPatient->clsPatientMaster();
    gDrug = std::make_shared<clsDrug>();

    // what an earlier run left owed is told before any work begins
    posting::TellOutcomesOwed();
    ui::form<frmMainMenu>().Show();
    return true;
  } catch (const std::exception& e) {
    ui::MsgBox(QStringLiteral("The program cannot start: ") + QString::fromUtf8(e.what()), ui::vbCritical,
               QStringLiteral("Critical Error"));
    if (loginRowOpen && gLoginConn) {
      // An exception leaving this handler would escape Main, and the caller would not get its
      // False.
      try {
        Close_LoginRow(gEmployeeCode);
      } catch (const std::exception&) {
        // the database is what failed; nothing more can be done about the row
      }
    }
    return false;
  }
}

}  // namespace modMain
