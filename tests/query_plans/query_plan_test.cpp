// No search or report reads a whole table that grows with the hospital: every statement the
// database's procedures, the report definitions and the forms' own searches prepare is explained
// on a generated hospital, and a full scan of a growing table fails the test, naming the statement.
// On a department server the hospital is loaded there and each statement's generic plan is read
// (EXPLAIN (FORMAT JSON), a full scan priced out, so that one shows only where no index serves):
// a Seq Scan fails, and so does an index read from end to end to test a condition on a later key.
// Nor does a search read through an index what it does not show: the work of every reading
// procedure's first screenful is measured on two hospitals, one four times the other, and work
// that grows with the hospital while the rows shown do not fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/globals.h"
#include "generator/hospital_generator.h"
#include "inpatient_requests/request_lines.h"
#include "platform/components/code_search.h"
#include "platform/components/drug.h"
#include "platform/components/drug_list.h"
#include "platform/ui/charge_grid.h"
#include "platform/clock.h"
#include "platform/components/listing_window.h"
#include "components/sivrane.h"
#include "platform/ui/script.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"
#include "platform/reports/definition.h"
#include "platform/reports/report.h"
#include "support/query_plan.h"
#include "support/test_database.h"
#include "support/ui_script_fixture.h"

namespace {

// The tables of patients, admissions, visits, bills, requests, nurse rows, logs and results.
const QStringList kGrowing = {
    "PATIENT_DATA..tbMaster",          "PATIENT_DATA..tbCashPatient",       "PATIENT_DATA..tbPatient",
    "PATIENT_DATA..tbPatient2",        "PATIENT_DATA..tbOutPatient",        "PATIENT_DATA..tbOutPatient2",
    "PATIENT_DATA..tbAdmCensus",       "BILLING..tbBillDailyBill",          "BILLING..tbCashAssessment",
    "BILLING..tbTibraCDFTransaction",  "BILLING..tbTibraCDFUtilization",    "INVENTORY..tbInvStockCard",
    "CLINICAL_AREA..tbPulmoMaster",    "CLINICAL_AREA..tbPulmoResult",      "STATION..tbNurseCommunicationFile",
    "STATION..tbNurseLogBook",         "STATION..tbNurseDischargeNotice",   "Clinical_Area..tbKVD_UserLogin",
    "Clinical_Area..tbUserLogs",       "BUILD_FILE..tbBuild_UserUpdateLog", "CARDIO..tbHrtMaster",
    "BILLING..tbReceivableOtherInfo",
};

// Scans that are meant, each with its reason: a statement whose original text contains the key.
struct Exception {
  const char* statementPart;
  const char* table;
  const char* reason;
};
const std::vector<Exception> kExceptions = {
};

// Searches whose work is meant to grow with the hospital, each with its reason: a call that starts
// with the key.
const std::vector<Exception> kGrowthExceptions = {
    {"CLINICAL_AREA..spPulmo_IncomeSummary", "", "a year's sums: every line of the year is added up"},
    {"CLINICAL_AREA..spPulmo_IncomeReport", "", "a year's lines, read as the report pages through them"},
    // Not yet bounded, each within its budget at a hospital's size (600,000 patients) but reading
    // more than its first screenful. The slips, and the billed patients, of a surname come patient
    // by patient in hospital-number order: those numbers are gathered from the name index, all of
    // them, before the first row (cheap per patient, the index alone).
    {"Clinical_area..spPulmo_RequestTransaction 'PA', 'SANTOS'", "", "a surname's patients' numbers, gathered before the first slip"},
    {"Clinical_area..spPulmo_RequestTransaction_chargeslip 'PA', 'SANTOS'", "", "a surname's patients' numbers, gathered before the first slip"},
    {"RADIOLOGY..spGlobal_BilledPatients 'SANTOS'", "", "a surname's patients' numbers, gathered before the first row"},
    // ... and the cash patients with nothing typed read the open visits before their first row.
    {"CLINICAL_AREA..sp_Get_PulmoCashPatient ''", "", "the open visits, read before the first cash patient"},
};

// A list's first screenful, as the search windows read it, scaled to the test's small hospitals
// (a hundredth of a large one): ten rows here stand for the hundred the windows show at first.
constexpr int kFirstRows = 10;
// Engine steps a shown row may cost (its look-ups and columns), and an answer's own; the growth of
// the work, beyond that of the rows, that counts as growing with a hospital four times the size.
constexpr long long kStepsPerRow = 200;
constexpr long long kStepsFixed = 1000;
constexpr double kGrowth = 2.5;

QString engineTable(const QString& name) {
  const int dots = name.indexOf(QLatin1String(".."));
  return db::EngineName(name.left(dots), name.mid(dots + 2));
}

// The calls that exercise each registered procedure: every procedure needs at least one.
const std::map<QString, QStringList>& procedureCalls() {
  static const std::map<QString, QStringList> calls = {
      {"PATIENT_DATA..sp_adm_censusbystation", {"'{today}', ''", "'{today}', '3RD'"}},
      {"PATIENT_DATA..sp_adm_censusallpatient", {"'{today}'"}},
      {"CLINICAL_AREA..sp_Pulmoaddcashpatient",
       {"'0', 'W99999', 'DELA CRUZ', 'JUAN', 'S', '1 Street', 'Brgy', '1109', 'M', '01/01/1960', '1', '60'",
        "'1', 'W99999', 'DELA CRUZ', 'JUAN', 'S', '1 Street', 'Brgy', '1109', 'M', '01/01/1960', '1', '60'"}},
      {"RADIOLOGY..sp_nucaddcashpatient",
       {"'0', 'W99998', 'DE LEON', 'ANA', 'S', '1 Street', 'Brgy', '1109', 'F', '01/01/1970', '1', '50'"}},
      {"PATIENT_DATA..spGlobal_ListWalkIn", {"'0', 'DELA'", "'1', 'W10001'"}},
      {"PATIENT_DATA..spGlobal_LoadWalkIn", {"'W10001'"}},
      {"PATIENT_DATA..spGlobal_UpdateWalkIn",
       {"'W10001', 'DELA CRUZ', 'JUAN', 'S', '01/01/1960', '60', 'M', '1', '1 Street', 'Brgy', '1109'"}},
      {"RADIOLOGY..spGlobal_CashPatients", {"'', '0', 'DELA'", "'0', '1', 'W10001'", "'1', '1', 'W10001'"}},
      {"Clinical_Area..spGlobal_RegularPatients", {"'', '0', 'DELA'", "'0', '1', '56001B'", "'1', '0', 'DELA'", "'1', '1', '56001B'"}},
      {"CLINICAL_AREA..sp_Get_PulmoCashPatient", {"'DELA'", "''"}},
      {"CLINICAL_AREA..sp_Pulmo_LoadDischargeNotice", {""}},
      {"CLINICAL_AREA..sp_Pulmo_LoadDischargeNoticePatient", {"'240107'"}},
      {"Clinical_Area..sp_Pulmo_ClearPatientForDischarge", {"'240107', '1001', 'OK'"}},
      {"RADIOLOGY..spRadio_PendingRequestPatient", {"'240102', 'PA'"}},
      {"Clinical_Area..spPulmo_CashLink", {""}},
      {"CLINICAL_AREA..spPulmo_ListOutExams", {"'OR12345'"}},
      {"Clinical_Area..spPulmo_CashPatient", {"'DELA'", "''"}},
      {"CLINICAL_AREA..spPulmo_GetSavedUserRights", {"'E0001'"}},
      {"Clinical_Area..SP_KVD_UserLogin", {"0, 'E0001', 'LOGIN', '{today}', 'PLAN TEST'"}},
      {"Clinical_Area..sp_KVD_UpdateLogRemarks", {"'E0001', 'PLAN TEST'"}},
      {"Clinical_Area..SP_KVD_UserLogin_Update", {"'E0001'"}},
      {"Clinical_Area..spPulmo_ListofExamsSupply", {""}},
      {"Clinical_Area..spPulmo_CheckUserAccess", {"'ADMIN', 'x'"}},
      {"Clinical_Area..spPulmo_CheckIfCancel", {"'KVD', 'ADMIN', 'x'"}},
      {"Clinical_Area..spGenerateChargeSlipFormat", {"'KVD', 'I'", "'KVD', 'O'", "'PA', 'I', '1'", "'PA', 'O', '1'"}},
      {"CLINICAL_AREA..sp_pulmogetrefnum", {""}},
      {"CLINICAL_AREA..sp_pulmogetphrefnum", {""}},
      {"CLINICAL_AREA..sp_pulmophincrefnum", {""}},
      {"CLINICAL_AREA..sp_pulmophaddnursecommunication",
       {"'100231', '240101', 'I', '10002', '2', 'TID', 'D001', '1001', 'PH5001', 'after meals', '0'"}},
      {"CLINICAL_AREA..sp_pulmophaddnurselogbook",
       {"'100231', '240101', 'I', '10002', '2', 'TID', '1001', 'PH5001', 'after meals', '0', 'COMBIVENT'"}},
      {"Clinical_area..spPulmo_RequestTransaction", {"'PA', ''", "'PA', '100231'", "'PA', 'DELA'", "'PA', 'OR-50211'"}},
      {"Clinical_area..spPulmo_RequestTransaction_chargeslip", {"'PA', ''", "'PA', 'C1050R'", "'PA', 'RAMOS'"}},
      {"Laboratory..Verifiy_Chargeslip", {"'C875W'"}},
      {"CLINICAL_AREA..sp_pulmoincrefnum", {""}},
      {"CLINICAL_AREA..sp_pulmogetrequestnum", {""}},
      {"CLINICAL_AREA..sp_pulmoincrequestnum", {""}},
      {"Clinical_area..sp_getPulmoFormtype", {"'1001'"}},
      {"CLINICAL_AREA..sp_pulmoaddrequest",
       {"'100231', '240101', '999001', '1001', '1500', 'D0101', 'I', 'C1P', 'E0001', '999001', 'A', '1', '0', 'PA', 'N', '', '0', 'DR. X'"}},
      {"CLINICAL_AREA..sp_pulmoaddbill",
       {"'I', '240101', '{today} 10:00:00 AM', 'C1P', '1001', '1500', 'PA', 'E0001', '1', '', 'D', '305', '0', 'D0101', 'DR. X'",
        "'I', '240101', '{today} 10:00:00 AM', 'C1P', 'D0101', '-500', 'MD', 'E0001', '1', '', '', '305'",
        "'O', '56001B', '{today} 10:00:00 AM', 'C1P', '1001', '350', 'PA', 'E0001', '1', '', 'D', ''",
        "'O', '240101', '{today} 10:00:00 AM', 'C1PA', '1001', '350', 'PA', 'E0001', '1', '', 'D', '305', 'D0101', 'DR. X'"}},
      {"CARDIO..sp_hrtcommsearchexam", {"'240101'"}},
      {"CARDIO..sp_hrtgetcashexam", {"'OR-50211'"}},
      {"CARDIO..sp_hrtaddrequest",
       {"'100231', '240101', '999002', 'HK01', '450', 'D0101', 'I', 'C1PA', 'E0001', '999002', '', '1', '0', '', '0', '', '', '', '', 'HK', 'N'"}},
      {"CARDIO..sp_addbill", {"'I', '240101', '{today} 10:00:00 AM', 'C1PA', 'HK01', '450', 'HK', 'E0001', '1', 'HS', 'D', 'D0101', ''"}},
      {"BILLING..sp_Tibra_UpdateReceivableOtherInfo", {"'240101', '0'"}},
      {"REPORTS..sp_Check_CurrentCharges", {"'240101', 'PA', '1001'"}},
      {"CLINICAL_AREA..sp_pulmoaddnurselogbook",
       {"'100231', '240101', '1001', 'ABG', '1500', 'E0001', 'E0001', 'C1P', 'PA', 'I', '999001', '1', ''"}},
      {"CLINICAL_AREA..sp_pulmochecknursecommunicationfile",
       {"'0', 'I', 'PA', '1001', '240101', 'NC-000001'", "'0', 'I', 'PA', '1001', '240101', ''", "'1', 'I', 'PA', '1001', '240101', ''"}},
      {"CLINICAL_AREA..sp_pulmochecknurselogbook",
       {"'0', 'I', '240101', 'PA', '1001', 'NR-000001'", "'0', 'I', '240101', 'PA', '1001', ''", "'1', 'I', '240101', 'PA', '1001', ''"}},
      {"CLINICAL_AREA..sp_PulmoSaveChargeSlip2", {"'1001', 'ABG', '1', '1500', 'E0001', ''"}},
      {"CLINICAL_AREA..sp_PulmoAssessment", {"'', '{today}', '{today}'", "'CRUZ', '{today}', '{today}'"}},
      {"Clinical_Area..sp_PulmoAssessmentByAssessnum", {"'A0002'"}},
      {"Clinical_Area..sp_Get_Package_List", {"'PA'"}},
      {"CLINICAL_AREA..spPulmo_DumpChargeSlip", {"'PA1001', 'ABG', '1', '1500', '1500', 'E0001'"}},
      {"Clinical_Area..spPulmo_AssessmentEntry",
       {"'', 'O''NEIL, MARGARET S', '{today}', 'PA', '1004', '1', '1800', 'E0001', 'PA1052', 'W1001', 'N', 'D001', 'W1001', "
        "'DR. SANTOS', 'SPIROMETRY', '1800'"}},
      {"CLINICAL_AREA..sp_pulmo_getchargeslip", {"'240101'", "'56002B'"}},
      {"CLINICAL_AREA..sp_pulmo_getchargeslipbyrefnum", {"'C1041PA'", "''"}},
      {"CLINICAL_AREA..sp_pulmosavechargeslip", {"'1001','ABG ','1','1500', 'O''NEIL'"}},
      {"Clinical_Area..spPulmo_GetNebulization",
       {"'240101', '{today} 08:00:00 AM', '{today} 12:00:00 AM', '{today} 08:15:00 AM', 'SALBUTAMOL', 'E0001', '1', ''",
        "'240101', '{today} 08:00:00 AM', '{today} 12:00:00 AM', '{today} 08:30:00 AM', 'SALBUTAMOL', 'E0001', '1', 'EDITED'"}},
      {"Clinical_Area..spPulmo_SavePulmoTherapist", {"'240101', 'A','B', 'C'", "'240101', 'D','E', 'F'"}},
      {"Clinical_Area..spPulmo_Ledger", {"'I','240101','PA','E0001'", "'O','56002B','PA','E0001'"}},
      {"Clinical_Area..spSaveUserLogs", {"'KVD', 'E0001', 'PLAN TEST'"}},
      {"Clinical_Area..sp_PulmoCheckPending", {""}},
      {"Clinical_Area..sp_PulmoCommunication", {""}},
      {"CLINICAL_AREA..sp_PulmoSavePrinted", {"'240101'"}},
      {"CLINICAL_AREA..sp_PulmoSavePrinted_Recognize", {"'240101'"}},
      {"CLINICAL_AREA..spPulmo_RevokeNurseRequest", {"'NOPE', '240101'"}},
      {"Clinical_Area..sp_pulmocommsearchexam", {"'240101', 'NC-000202'", "'56002B'"}},
      {"Clinical_Area..sp_pulmogetcashexam", {"'OR-50212'"}},
      {"Clinical_Area..sp_pulmosearchoutpatient", {"'56001B'"}},
      {"Clinical_Area..sp_pulmosaveresult",
       {"'0', '100231', '240101', '30033', '1009', '{today} 10:00:00 AM', '{today} 11:00:00 AM', 'I', 'E0001', 'D0101', 'OK'",
        "'1', '100231', '240101', '30033', '1009', '{today} 10:00:00 AM', '', 'I', 'E0001', '', ''",
        "'1', '100231', '240101', '30033', '1009', '{today} 10:00:00 AM', '', 'I', 'E0001', 'D0101'"}},
      {"Clinical_Area..sp_PulmoSaveEntry",
       {"'0', '30033', 'OK', '1', '2', '3', '4', '5', '6', '7', '8', '9', '10', '11', 'D0101', 'E0001'",
        "'1', '30033', 'S1', 'A1', '{today} 10:00:00 AM', '', 'ART', '37', '7.4', '40', '90', '98', '', '', '0', '0', '24', '24', '25', "
        "'', '', '', '', '', '', '', 'OK', '40%'",
        "'1', '30033', 'OK', '1', '2', '3', '4', '5', '6', '7', '8', '9', '10', '11', '1|0|0|1|0|', 'DX', 'D0101', 'E0001'",
        // Twenty values at this hospital's site (KOV) are its fifteen-value layout with the time of collection.
        "'1', '30033','1','2','3','4','5','6','7','8','9','10','11','12','13','14','15','D0101','E0001','{today} 12:00:00 AM'",
        "'1', '30033','1','2','3','4','5','6','7','8','9','10','11','12','13','14','15','D0101','E0001'",
        "'1', '30033', 'OK', '1', '2', '3', '4', '5', '6', '7', '8', '9', '10', '11', '12', '13', '14', '15', '16', '17', '18', "
        "'0|1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1|', 'C1', 'D0101', 'E0001'",
        // VUQ's blood-gas forms: eighteen values, case number, no check boxes.
        "'1', '30033', 'OK', '1', '2', '3', '4', '5', '6', '7', '8', '9', '10', '11', '12', '13', '14', '15', '16', '17', '18', "
        "'C1', 'D0101','E0001'"}},
      {"Clinical_Area..sp_PulmoSaveEntry_NOZAV",
       {"'0','30033','C1','OK','1','2','3','4','5','6','7','8','9','10','11','12','13','14','15',"
        "NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,'D0101','E0001'"}},
      {"CLINICAL_AREA..sp_PulmoRetrieveResults_NOZAV", {"'30032'"}},
      {"Clinical_area..sp_PulmoSaveResultPeak", {"'0', '30033', '{today} 10:00:00 AM', '300', '310', '320', 'D0101', 'E0001', '160'"}},
      {"CLINICAL_AREA..sp_PulmoGetResultPeak", {"'30032'"}},
      {"CLINICAL_AREA..sp_pulmosearchresult", {"'30032'"}},
      {"CLINICAL_AREA..sp_PulmoRetrieveResults", {"'30032'"}},
      {"CLINICAL_AREA..sp_pulmosearchcashpatient", {"'W0001'"}},
      {"Clinical_Area..sp_pulmoGetResultsEntry", {"'DELA'", "'DELA CRUZ,'"}},
      {"Clinical_Area..sp_Pulmogetpatientbyfirstname", {"'DELA CRUZ,', ' JU'"}},
      {"Clinical_Area..sp_Pulmogetpatientbyidnum", {"'240101'"}},
      {"Clinical_Area..sp_Pulmogetpatientbyhospnum", {"'100231'"}},
      {"Clinical_Area..sp_Pulmogetcancelbylastname", {"'DELA'"}},
      {"Clinical_Area..sp_Pulmogetcancelbyfirstname", {"'DELA,', 'JUAN'"}},
      {"Clinical_Area..sp_Pulmogetcancelbyidnum", {"'240101'"}},
      {"Clinical_Area..sp_Pulmogetcancelbyhospnum", {"'100231'"}},
      {"Clinical_Area..sp_PulmogetcancelbyChargeSlip", {"'C1041PA'"}},
      {"Clinical_Area..sp_PulmoGetCancelRequest", {""}},
      {"Clinical_Area..sp_pulmogetpatient", {"'L', 'DELA', '', ''", "'L', 'DELA', 'JU', ''", "'H', '', '', '100231'"}},
      {"Clinical_Area..sp_pulmocashgetpatient", {"'L', 'REY', '', ''", "'H', '', '', 'W0001'"}},
      {"Clinical_Area..sp_pulmogetpatresult", {"'N', '100231'", "'Y', 'W0001'"}},
      {"CLINICAL_AREA..sp_pulmolistinterpretation", {""}},
      {"CLINICAL_AREA..sp_pulmosearchinterpretation", {"'ABG01'"}},
      {"Clinical_Area..sp_PulmoUpdateCash", {"'OR-50212','1001','PA'"}},
      {"BILLING..spGlobal_CashUpdate", {"'OR-50212','PA','1008',''", "'C1PA','PA','1001',''"}},
      {"RADIOLOGY..spRadio_InNurseUpdate", {"'100231','56001B','1001','PA'"}},
      {"RADIOLOGY..spRadio_DoctorCharge", {"'O','C1050R','56001B','D001','500','ADMIN'"}},
      {"Clinical_Area..sp_Pulmo_LoadDischargeNoticeCount", {""}},
      {"Clinical_Area..sp_pulmoGet_patient", {"'I'"}},
      {"Clinical_Area..sp_pulmoget_patientbylastname", {"'I', 'DELA'", "'I', 'd'"}},
      {"Clinical_Area..sp_pulmoget_patientbyfirstname", {"'I', 'DELA', 'JU'", "'I', '', 'MARIA'"}},
      {"Clinical_Area..sp_pulmoget_patientbyidnum", {"'I', '24'"}},
      {"Clinical_Area..sp_pulmoget_patientbyhospnum", {"'I', '1002'"}},
      {"Clinical_Area..sp_pulmoget_cashinpatient", {""}},
      {"Clinical_Area..spGlobal_RegisteredOPD", {"'0', '0', 'DELA'", "'1', '0', 'DELA'", "'0', '1', '56'", "'1', '1', '56'"}},
      {"CLINICAL_AREA..sp_Search_SubRegisteredOPD", {"'DELA'", "'56001'", "'D'"}},
      {"CLINICAL_AREA..sp_Search_FullRegisteredOPD", {"'56001B'"}},
      {"CLINICAL_AREA..spPulmo_IncomeReport", {"'{yearAgo}', '{today}', 'PA', ''", "'{yearAgo}', '{today}', 'PA', 'I'"}},
      {"CLINICAL_AREA..spPulmo_IncomeSummary", {"'{yearAgo}', '{today}', 'PA'"}},
      {"CLINICAL_AREA..spPulmo_LoadExamEntry", {"'1001'"}},
      {"CLINICAL_AREA..spPulmo_SearchRevenue", {"'1', 'KVD'", "'2', 'K'"}},
      {"HEMODIALYSIS..CheckClassificationType", {"'10001'"}},
      {"Station..sp_Check_User_Department_Access", {"'ADMIN', 'x', 'KVD'"}},
      {"STATION..sp_Nurse_Get_PatientType", {"'240101', 'I'", "'56001B', 'O'"}},
      {"STATION..sp_Nurse_Get_RoomClassification", {"'305'"}},
      {"STATION..CheckIfValidPHICPatient", {"'240101'", "'56001B'"}},
      {"STATION..CheckIfPNF", {"'10001'"}},
      {"STATION..Nurse_CheckExamStatus", {"'240101', '1001', 'KV'"}},
      {"STATION..Nurse_CheckExam_Posted", {"'240101', '1001', 'KV'"}},
      {"STATION..Nurse_AppendNurseLogBook",
       {"'100231', '240101', 'I', '10001', '38.5', '1', 'PRN', ' ', '{today} 10:00:00 AM', 'PH', 'D0101', ' ', 'E0001', '', 'VENTOLIN', "
        "'PA', 'Y', '0', '0', '0', '0', 0, '', '', '196'",
        "'100231', '240101', 'I', '20001', '185', '1', '', 'CS', '{today} 10:00:00 AM', 'CS', 'D0101', '', 'E0001', '', 'KIT', "
        "'PA', 'N', '0', '0', '0', '0', 0"}},
      {"CLINICAL_AREA..spPulmo_PHStatus", {"''", "'240101'", "'DELA'"}},
      {"CLINICAL_AREA..spPulmo_CSStatus", {"''", "'56001B'", "'O''NEIL'"}},
      {"STATION..spKidney_GetPatient", {"'A', 'DELA', '', ''", "'O', '', 'JU', ''", "'A', '', '', '24'"}},
      {"BILLING..sp_Tibra_Get_UtilizedCDF", {"'100231'"}},
      {"BILLING..sp_billing_search_for_patient_transactions_Kidney", {"'240101', ''"}},
      {"BILLING..sp_billing_search_for_patient_transactions_Kidney_Consolidated", {"'', '56001B'"}},
      {"BUILD_FILE..global_VerifyHoliday", {""}},
      {"BUILD_FILE..Build_GetHolidayToday", {""}},
      {"BUILD_FILE..spBuild_LogUserUpdate", {"'ADMIN', 'KVD', 'PLAN TEST'"}},
      {"RADIOLOGY..Radiology_CheckIfHMO", {"'240101'", "'NOPE'"}},
      {"RADIOLOGY..spGlobal_BilledPatients", {"'SANTOS'", "'240110'", "'56008B'", "''"}},
      {"Clinical_Area..sp_Pulmo_SearchDailyCharges", {"'100231', '1001'", "'', '1001'"}},
      {"Inventory..sp_Get_CompanyPrice", {"'10001', '20'", "'10002', '20'"}},
      {"CLINICAL_AREA..spPulmo_SearchProgramAccess", {"''", "'CASH'", "'7'"}},
      {"CLINICAL_AREA..spPulmo_SaveProgramSettings", {"'A', '0', 'PLAN TEST', 'A'", "'B', '1', 'PLAN TEST', 'I'"}},
      {"CLINICAL_AREA..spPulmo_SearchPulmoUsers", {"'PA', ''", "'PA', 'D'", "'PA', 'USER10'"}},
      {"CLINICAL_AREA..spPulmo_SaveUserRights", {"'1002', '|3|6', '1001'", "'1010', '', '1001'"}},
      {"Clinical_area..LoadUserLogs", {"'{today}', '{today}', 'PA', ''", "'{yearAgo}', '{today}', 'PA', 'USER1001'", "'{today}', '{today}', 'PA', '1001'"}},
      {"Clinical_Area..sp_KVD_Search_User", {"'3', '', ''", "'1', 'USER10', ''", "'1', '', ''", "'2', '5', ''"}},
      {"Clinical_Area..sp_Load_Pulmo_UserLogs", {"'{yearAgo}', '{today}', ''", "'{today}', '{today}', 'USER1001'"}},
  };
  return calls;
}

QString withDates(QString text) {
  const QDate today = clk::serverNow().date();
  return text.replace(QLatin1String("{today}"), db::UsDateText(today)).replace(QLatin1String("{yearAgo}"), db::UsDateText(today.addYears(-1)));
}

class QueryPlans : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The hospitals are made up to the clock's now: a fixed now makes the same ones on every run
    // (the searches' matches, and so their work, change with the hour they were made at).
    clk::setServerNow(QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
    dir_ = new QTemporaryDir;
    const QString file = dir_->filePath(QStringLiteral("hospital.db"));
    if (testsupport::OnServer()) database_ = new testsupport::TestDatabase(file);
    // the owner loads the hospital; the plans are the workstation's, whose grants the statements need
    conn_ = generator::GenerateHospital(database_ ? database_->ownerSource() : file, 0.01);
    if (database_) conn_ = database_->open();
  }
  static void TearDownTestSuite() {
    clk::resetClocks();
    conn_.reset();
    delete database_;
    database_ = nullptr;
    delete dir_;
  }
  static bool onServer() { return conn_->engine().dialect() == db::Dialect::Server; }

  // The full scans of a statement's plan: the engine's line for each and the table it names. On the
  // server, a function of the program's own called on every row read of a table counts as well:
  // a cost per row the server's own operators would not have.
  static std::vector<std::pair<QString, QString>> fullScans(const QString& engineSql, QString* planText) {
    std::vector<std::pair<QString, QString>> out;
    if (onServer()) {
      for (const testsupport::PlanNode& n : testsupport::ServerPlanNodes(*conn_, engineSql)) {
        if (n.type == QLatin1String("Seq Scan")) out.emplace_back(n.type + QStringLiteral(" on ") + n.table, n.table);
        else if (n.wholeIndex)
          out.emplace_back(QStringLiteral("%1 of all of %2 (%3)").arg(n.type, n.index, n.condition), n.table);
      }
      for (const testsupport::PerRowCall& c : testsupport::ServerPerRowCalls(*conn_, engineSql))
        for (const QString& table : c.tables)
          out.emplace_back(QStringLiteral("%1() called on every row (%2 of %3), as it").arg(c.function, c.field, c.node), table);
      if (!out.empty()) *planText = testsupport::QueryPlan(*conn_, engineSql).join(QStringLiteral(" | "));
      return out;
    }
    const QStringList plan = testsupport::QueryPlan(*conn_, engineSql);
    *planText = plan.join(QStringLiteral(" | "));
    static const QRegularExpression scan(QStringLiteral("^SCAN (\\S+)"));
    for (const QString& line : plan)
      if (const auto m = scan.match(line); m.hasMatch()) out.emplace_back(line, m.captured(1));
    return out;
  }

  // The engine's text of the statement that `call` prepares whose text holds `part`, or "".
  // The engine's text of the statement a call runs (the first whose text has `part`), and the
  // statement as the program wrote it.
  static std::pair<QString, QString> statementOf(const QString& call, const QString& part) {
    testsupport::StatementLog log;
    conn_->SchemaChanged();  // prepared afresh, so that the log sees it
    conn_->Execute(call);
    for (const auto& [engineSql, original] : log.statements())
      if (original.contains(part, Qt::CaseInsensitive) || engineSql.contains(part, Qt::CaseInsensitive)) return {engineSql, original};
    return {};
  }
  static QString engineSqlOf(const QString& call, const QString& part) { return statementOf(call, part).first; }

  // Every statement noted in `log` that fully scans a growing table, with its plan.
  static QStringList scans(const testsupport::StatementLog& log) {
    QStringList found;
    for (const auto& [engineSql, original] : log.statements()) {
      QString plan;
      for (const auto& [line, name] : fullScans(engineSql, &plan)) {
        const QString table = tableOf(name, engineSql);
        if (table.isEmpty()) continue;
        bool excepted = false;
        for (const Exception& e : kExceptions)
          excepted = excepted || (original.contains(QLatin1String(e.statementPart)) && table == QLatin1String(e.table));
        if (!excepted) found << QStringLiteral("%1 scans %2\n  statement: %3\n  plan: %4").arg(line, table, original, plan);
      }
    }
    return found;
  }

  // The growing table a plan's "SCAN <name>" reads (the name may be the table's alias), or "".
  static QString tableOf(const QString& name, const QString& engineSql) {
    for (const QString& table : kGrowing) {
      const QString engine = engineTable(table);
      if (name.compare(engine, Qt::CaseInsensitive) == 0) return table;
      // the alias as the statement wrote it, or the table's own name the translator quotes
      const QRegularExpression aliased(QStringLiteral("\"%1\"\\s+(?:AS\\s+)?\"?%2\"?(?!\\w)").arg(QRegularExpression::escape(engine), QRegularExpression::escape(name)),
                                       QRegularExpression::CaseInsensitiveOption);
      if (aliased.match(engineSql).hasMatch()) return table;
    }
    return QString();
  }

  static QTemporaryDir* dir_;
  static testsupport::TestDatabase* database_;
  static db::ConnectionPtr conn_;
};

QTemporaryDir* QueryPlans::dir_ = nullptr;
testsupport::TestDatabase* QueryPlans::database_ = nullptr;
db::ConnectionPtr QueryPlans::conn_;

// Searches whose first screenful must cost the same on any hospital, beside the calls above: the
// common surname, the empty boxes, the shortest prefixes.
const QStringList kGrowthCalls = {
    "Clinical_area..spPulmo_RequestTransaction 'PA', 'SANTOS'",
    "Clinical_area..spPulmo_RequestTransaction_chargeslip 'PA', 'SANTOS'",
    "RADIOLOGY..spGlobal_BilledPatients 'SANTOS'",
    "STATION..spKidney_GetPatient 'O', 'DE', '', ''",
    "STATION..spKidney_GetPatient 'O', '', '', ''",
    "Clinical_Area..spGlobal_RegisteredOPD '0', '1', '2'",
    "Clinical_Area..spGlobal_RegisteredOPD '0', '0', ''",
    "Clinical_Area..spGlobal_RegularPatients '1', '0', 'DE'",
};

TEST_F(QueryPlans, EveryProcedureIsExercisedAndScansNoGrowingTable) {
  testsupport::StatementLog log;
  for (const auto& [name, calls] : procedureCalls()) {
    // the calls of one procedure in order, in a transaction undone afterwards
    conn_->BeginTrans();
    for (const QString& args : calls) {
      const QString call = name + QLatin1Char(' ') + withDates(args);
      try {
        conn_->Execute(call);
      } catch (const std::exception& e) {
        ADD_FAILURE() << call.toStdString() << ": " << e.what();
      }
    }
    conn_->RollbackTrans();
  }
  for (const QString& key : db::Registry::procedureNames()) {
    bool listed = false;
    for (const auto& [name, calls] : procedureCalls()) listed = listed || name.compare(key, Qt::CaseInsensitive) == 0;
    EXPECT_TRUE(listed) << key.toStdString() << " is registered but never called here: add its calls to procedureCalls()";
  }
  const QStringList found = scans(log);
  EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("\n\n")).toStdString();
}

// The work of a search's first screenful (as the lists show it: the rows read later are read as
// the user scrolls) on a hospital, the rows it shows, and each statement's own work and rows.
struct FirstScreen {
  long long steps = 0;
  int shown = 0;
  std::map<QString, testsupport::EngineWork::Work> statements;
};

FirstScreen firstScreen(db::Connection& conn, const QString& call) {
  FirstScreen out;
  testsupport::EngineWork work(conn);
  {
    db::FetchLater later(conn, kFirstRows);
    db::Recordset rs = conn.Execute(call);
    if (rs.IsOpen()) {
      rs.Fetch(kFirstRows);
      out.shown = std::min(rs.FetchedCount(), kFirstRows);
    }
  }
  out.steps = work.steps();
  out.statements = work.statements();
  return out;
}

// Work that grows with the hospital faster than what it returns, and is more than its rows need.
bool grows(long long smallSteps, long long smallRows, long long largeSteps, long long largeRows) {
  const double rowsGrowth = std::max(1.0, double(largeRows) / double(std::max(smallRows, 1LL)));
  return double(largeSteps) > kGrowth * double(smallSteps) * rowsGrowth && largeSteps > kStepsPerRow * std::max(largeRows, 1LL) + kStepsFixed;
}

TEST_F(QueryPlans, NoSearchReadsMoreAsTheHospitalGrowsWhileShowingNoMore) {
  if (onServer())
    GTEST_SKIP() << "the work counted is the embedded engine's own (its virtual-machine steps per statement, read as each "
                    "statement finishes); the server's plans are held to the no-full-scan rule by the tests above";
  QTemporaryDir dir;
  // The same hospital, four times the size (the same days, four times the patients).
  db::ConnectionPtr big = generator::GenerateHospital(dir.filePath(QStringLiteral("big.db")), 0.04);
  QStringList calls = kGrowthCalls;
  for (const auto& [name, args] : procedureCalls()) {
    const int dots = name.indexOf(QLatin1String(".."));
    const db::Registry::Procedure* proc = db::Registry::procedure(name.left(dots), name.mid(dots + 2));
    if (!proc || !proc->readsOnly) continue;
    for (const QString& a : args) calls << name + QLatin1Char(' ') + withDates(a);
  }
  QStringList grown;
  for (const QString& call : calls) {
    bool excepted = false;
    for (const Exception& e : kGrowthExceptions) excepted = excepted || call.startsWith(QLatin1String(e.statementPart));
    if (excepted) continue;
    FirstScreen small, large;
    try {
      small = firstScreen(*conn_, call);
      large = firstScreen(*big, call);
    } catch (const std::exception& e) {
      ADD_FAILURE() << call.toStdString() << ": " << e.what();
      continue;
    }
    if (qEnvironmentVariableIsSet("KAVDELL_SHOW_WORK"))
      std::printf("%10lld %4d %10lld %4d  %s\n", small.steps, small.shown, large.steps, large.shown, qPrintable(call));
    if (grows(small.steps, small.shown, large.steps, large.shown)) {
      if (qEnvironmentVariableIsSet("KAVDELL_SHOW_WORK"))
        for (const auto& [sql, w] : large.statements)
          std::printf("    %lld steps %lld rows: %s\n      %s\n", w.steps, w.rows, qPrintable(sql),
                      qPrintable(testsupport::QueryPlan(*big, sql).join(QStringLiteral(" | "))));
      grown << QStringLiteral("%1\n  engine steps %2 -> %3 while showing %4 -> %5 rows")
                   .arg(call, QString::number(small.steps), QString::number(large.steps), QString::number(small.shown), QString::number(large.shown));
      continue;
    }
    // A statement inside that reads far more than it returns, more so the larger the hospital.
    for (const auto& [sql, l] : large.statements) {
      const auto s = small.statements.find(sql);
      if (s == small.statements.end() || !grows(s->second.steps, s->second.rows, l.steps, l.rows)) continue;
      grown << QStringLiteral("%1\n  statement: %2\n  engine steps %3 -> %4 while returning %5 -> %6 rows")
                   .arg(call, sql, QString::number(s->second.steps), QString::number(l.steps), QString::number(s->second.rows),
                        QString::number(l.rows));
    }
  }
  EXPECT_TRUE(grown.isEmpty()) << grown.join(QStringLiteral("\n")).toStdString();
}

// The values layouts that only a site of their own uses: TUPIR's eight values, and BRIK's form,
// whose check boxes are read back as values.
TEST_F(QueryPlans, EachSitesValuesLayoutScansNoGrowingTable) {
  testsupport::StatementLog log;
  const QString twelve = QStringLiteral("'','','','','','','','','','','',''");
  const QString eighteen = QStringLiteral("'1','2','3','4','5','6','7','8','9','10','11','12','13','14','15','16','17','18'");
  const QString ticks = QStringLiteral("'1','0','0','0','0','0','0','0','0','0','0','0','0','0','1','0','0','0'");
  const struct {
    const char* site;
    QString values;
  } layouts[] = {
      {"TUPIR", QStringLiteral("'0','30033','', '7.4', '40', '90', '24', '0', '25', '98', '21',") + twelve + QStringLiteral(", 'D0101', 'E0001'")},
      {"BRIK", QStringLiteral("'0','30033', 'OK', ") + eighteen + QLatin1Char(',') + ticks + QStringLiteral(", 'C1', 'D0101','E0001'")},
  };
  // the site is the hospital's setting, which only the owner changes: set for each layout and put back
  const db::ConnectionPtr owner = testsupport::OwnerConnection(*conn_);
  const QString site = owner->Execute(QStringLiteral("SELECT ClientName FROM PATIENT_DATA..tbHospitalInfo"))[0].Text();
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.site);
    owner->Execute(QStringLiteral("UPDATE PATIENT_DATA..tbHospitalInfo SET ClientName = ") + db::Quote(QString::fromLatin1(layout.site)));
    conn_->BeginTrans();
    try {
      conn_->Execute(QStringLiteral("Clinical_Area..sp_PulmoSaveEntry ") + layout.values);
      conn_->Execute(QStringLiteral("CLINICAL_AREA..sp_PulmoRetrieveResults '30033'"));
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    conn_->RollbackTrans();
  }
  owner->Execute(QStringLiteral("UPDATE PATIENT_DATA..tbHospitalInfo SET ClientName = ") + db::Quote(site));
  const QStringList found = scans(log);
  EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("\n\n")).toStdString();
}

// The searches the patient listing component writes itself, as a user types them.
TEST_F(QueryPlans, TheListingComponentsSearchesScanNoGrowingTable) {
  testsupport::StatementLog log;
  clsSivrane listing;
  listing.InitConnection = conn_;
  for (int kind : {clsSivrane::kInpatients, clsSivrane::kOutpatients}) {
    ui::script().expectModal("frmPatientListing", [](ui::Form& f) {
      auto& list = static_cast<ComponentListWindow&>(f);
      QTest::keyClicks(list.txtSearch, QStringLiteral("DELA"));
      list.cmdCancel->click();
    });
    EXPECT_FALSE(listing.PatientListing(QStringLiteral("D"), kind));
  }
  EXPECT_FALSE(log.statements().empty());
  const QStringList found = scans(log);
  EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("\n\n")).toStdString();
}

// Pricing the lines of a request: every look-up of every price layer, the code search's lists,
// the daily-charges notice, the drug pick list and the stock look-ups.
TEST_F(QueryPlans, LinePricingScansNoGrowingTable) {
  db::Recordset admission = conn_->Execute(QStringLiteral("SELECT top 1 IdNum, HospNum, RoomID FROM PATIENT_DATA..tbPatient WHERE DcrDate IS NULL"));
  ASSERT_FALSE(admission.Eof());
  ResetGlobals();
  gConn = conn_;
  gDeptCode = QStringLiteral("PA");
  gCodeSearch = std::make_shared<clsCodeSearch>();
  gCodeSearch->Connection = conn_;
  gDrug = std::make_shared<clsDrug>();
  gDrug->InitConnect(conn_);
  gDrugList = std::make_shared<clsListdrugs>();
  gDrugList->InitConnection(conn_);
  gIsCorvida = gIsInterNationalRate = gIsAllowICURate = gAllowHMOSocializedPricing = gIsAllowHMOPriceToAllPatients =
      gAllowHospitalASocializedPricing = gAllowUnrestrictedValidation = gActivatePNF = true;

  ui::ChargeGrid grid;
  grid.setCols(15);
  grid.setRows(6);
  QLineEdit idNum(admission["IdNum"].Text()), hospNum(admission["HospNum"].Text()), room(admission["RoomID"].Text());
  RequestLines lines(grid);
  lines.txtIdNum = &idNum;
  lines.txtHospNum = &hospNum;
  lines.txtRoom = &room;
  lines.RoomClassID = QStringLiteral("C");
  auto typeAndLeave = [](const char* form, const char* text) {
    ui::script().expectModal(form, [text](ui::Form& f) {
      auto& list = static_cast<ComponentListWindow&>(f);
      QTest::keyClicks(list.txtSearch, QString::fromLatin1(text));
      list.cmdCancel->click();
    });
  };

  testsupport::StatementLog log;
  // The notices and refusals the look-ups show are not what this test is about.
  testsupport::ScriptFailures notices;
  for (const char* site : {"LOMP", "RAB"}) {
    gClientName = QString::fromLatin1(site);
    grid.setRow(1);
    grid.setTextMatrix(1, RequestLines::kCode, QString());
    lines.Load_ItemCode(QStringLiteral("1001"));
  }
  grid.setRow(2);
  grid.setTextMatrix(2, RequestLines::kDept, QStringLiteral("EQ"));
  lines.Load_ItemCode(QStringLiteral("EQ01"));
  grid.setRow(3);
  typeAndLeave("frmCodeSearchList", "DE");
  lines.Load_ItemCode(QStringLiteral("MD"));
  grid.setRow(4);
  QString code = QStringLiteral("10001"), location = QStringLiteral("20");
  lines.Search_DrugSupply(code, location);
  typeAndLeave("frmDrugList", "SAL");
  code = QStringLiteral("SAL");
  lines.Search_DrugSupply(code, location);
  lines.Check_OnHand(QStringLiteral("10001"), location);
  ResetGlobals();

  EXPECT_FALSE(log.statements().empty());
  const QStringList found = scans(log);
  EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("\n\n")).toStdString();
}

// The year's income summary adds its lines up as the index of codes and days holds them: each
// code's lines of the year read from that index alone, in code order, never sorted; only the few
// sums are grouped again.
TEST_F(QueryPlans, TheYearSummaryAddsUpTheIndexWithoutSortingTheLines) {
  testsupport::StatementLog log;
  conn_->SchemaChanged();  // prepared afresh, so that the log sees it
  const QDate today = clk::serverNow().date();
  db::Recordset rs = conn_->Execute(db::Sql(u"CLINICAL_AREA..spPulmo_IncomeSummary %1, %2, 'PA'", db::UsDateText(today.addYears(-1)),
                                            db::UsDateText(today)));
  ASSERT_FALSE(rs.Eof());
  QStringList plan;
  QString summary;
  for (const auto& [engineSql, original] : log.statements())
    if (engineSql.contains(QLatin1String("InPatientAmount"), Qt::CaseInsensitive)) summary = engineSql;
  ASSERT_FALSE(summary.isEmpty());
  if (onServer()) {
    // the year's lines through an index on their code and day, never the whole table
    bool explained = false;
    const std::vector<testsupport::PlanNode> nodes = testsupport::ServerPlanNodes(*conn_, summary, &explained);
    ASSERT_TRUE(explained) << testsupport::QueryPlan(*conn_, summary).join(QLatin1Char('\n')).toStdString();
    int lines = 0;
    for (const testsupport::PlanNode& n : nodes) {
      if (n.table.compare(engineTable(QStringLiteral("BILLING..tbBillDailyBill")), Qt::CaseInsensitive) != 0) continue;
      ++lines;
      EXPECT_NE(n.type, QStringLiteral("Seq Scan"));
      EXPECT_TRUE(n.condition.contains(QLatin1String("transdate"))) << n.type.toStdString() << " " << n.condition.toStdString();
    }
    EXPECT_GT(lines, 0) << testsupport::QueryPlan(*conn_, summary).join(QLatin1Char('\n')).toStdString();
    return;
  }
  plan = testsupport::QueryPlan(*conn_, summary);
  ASSERT_FALSE(plan.isEmpty());
  const QString lines = plan.join(QStringLiteral(" | "));
  EXPECT_TRUE(lines.contains(QRegularExpression(QStringLiteral("SEARCH B USING COVERING INDEX \\S+ \\(RevenueID=\\? AND ItemID=\\? AND TransDate>\\? AND TransDate<\\?\\)"))))
      << lines.toStdString();
  EXPECT_EQ(plan.filter(QStringLiteral("TEMP B-TREE FOR GROUP BY")).size(), 1) << lines.toStdString();
}

// The day's request transactions find the day's requests and receipts by their date, whatever
// the statistics say of the other tests on their lines (nearly every line has a slip number).
TEST_F(QueryPlans, TheDaysTransactionsAreFoundByTheirDate) {
  const auto [transactions, original] = statementOf(QStringLiteral("Clinical_area..spPulmo_RequestTransaction 'PA', ''"), QStringLiteral("UNION ALL"));
  if (onServer()) {
    // planned as the list's cursor is
    QString plan;
    // the requests and the receipts each through an index searched by the day
    std::set<QString> byDate;
    for (const testsupport::PlanNode& n : testsupport::ServerCursorPlanNodes(*conn_, transactions, original, &plan))
      if (n.type != QLatin1String("Seq Scan") && n.condition.contains(QLatin1String("transdate >"))) byDate.insert(n.table);
    EXPECT_EQ(byDate.size(), 2u) << plan.toStdString();
    // newest first as the date's indexes read, the two merged: nothing sorts or groups the whole
    // day (only the lines of one moment are put in order), nor hashes it to find a slip's lines
    EXPECT_FALSE(plan.contains(QRegularExpression(QStringLiteral("\"Node Type\":\"(Sort|Hash)\"|\"Strategy\":\"(Hashed|Sorted)\""))))
        << plan.toStdString();
    return;
  }
  const QStringList plan = testsupport::QueryPlan(*conn_, transactions);
  const QString lines = plan.join(QStringLiteral(" | "));
  EXPECT_EQ(plan.filter(QRegularExpression(QStringLiteral("^SEARCH [PC] USING INDEX \\S+ \\(TransDate>\\?\\)"))).size(), 2) << lines.toStdString();
  // newest first as the date's index reads, each slip once at its first line: only the slips of
  // one moment are sorted, never the whole day before its newest slip
  EXPECT_TRUE(plan.filter(QRegularExpression(QStringLiteral("TEMP B-TREE FOR (ORDER BY|GROUP BY|DISTINCT)"))).isEmpty()) << lines.toStdString();
  EXPECT_EQ(plan.filter(QRegularExpression(QStringLiteral("^SEARCH E USING INDEX \\S+ \\(HospNum=\\? AND (RefNum|ORNumber)=\\?\\)"))).size(), 2)
      << lines.toStdString();
}

// The login log's search by user reads each user's sign-ins from the newest the list can show,
// through the index of a user's sign-ins: never every sign-in of the users, sorted.
TEST_F(QueryPlans, TheLoginSearchReadsEachUsersNewestSignInsOnly) {
  const QString search = engineSqlOf(QStringLiteral("Clinical_Area..sp_KVD_Search_User '1', 'USER10', ''"), QStringLiteral("LIKE"));
  ASSERT_FALSE(search.isEmpty());
  const QString plan = testsupport::QueryPlan(*conn_, search).join(QStringLiteral(" | "));
  if (onServer()) {
    // the sign-ins read through an index from the newest a user can list (which index the
    // statistics choose: the user's own at a hospital's size)
    int bounded = 0;
    for (const testsupport::PlanNode& n : testsupport::ServerPlanNodes(*conn_, search))
      if (n.table.endsWith(QLatin1String("tbkvd_userlogin")) && n.type != QLatin1String("Seq Scan") &&
          n.condition.contains(QLatin1String("logsequence >=")))
        ++bounded;
    EXPECT_EQ(bounded, 1) << plan.toStdString();
    return;
  }
  EXPECT_TRUE(plan.contains(QRegularExpression(QStringLiteral("SEARCH L USING (COVERING )?INDEX \\S+ \\(EmployeeID=\\? AND logsequence>\\?\\)"))))
      << plan.toStdString();
}

// The ward request status by a name of many patients walks the department's requests newest first
// and tests each against the name's patients gathered once (on the server a hashed set, not an index
// search per request, tested on the index alone), so that it stops at the list's length; a name of
// few patients has their own requests gathered through the patients' index instead.
TEST_F(QueryPlans, TheWardStatusByNameReadsThePatientsRequestsOrWalksTheNewest) {
  for (const bool many : {false, true}) {
    SCOPED_TRACE(many ? "a name of many patients" : "a name of few patients");
    // the many patients only for as long as the plan is read (added by the owner: the patient master
    // is the hospital's)
    const db::ConnectionPtr owner = testsupport::OwnerConnection(*conn_);
    if (many) {
      owner->BeginTrans();
      for (int i = 0; i < 3001; ++i)
        owner->Execute(db::Sql(u"INSERT INTO PATIENT_DATA..tbMaster (HospNum, LastName, FirstName) VALUES (%1, 'MANYNAME', 'X')",
                               QStringLiteral("M%1").arg(i)));
      owner->CommitTrans();
    }
    conn_->BeginTrans();
    const QString status =
        engineSqlOf(many ? QStringLiteral("CLINICAL_AREA..spPulmo_PHStatus 'MANY'") : QStringLiteral("CLINICAL_AREA..spPulmo_PHStatus 'DELA'"),
                    QStringLiteral("tbNurseLogBook"));
    const QStringList plan = status.isEmpty() ? QStringList() : testsupport::QueryPlan(*conn_, status);
    conn_->RollbackTrans();
    if (many) owner->Execute("DELETE FROM PATIENT_DATA..tbMaster WHERE LastName = 'MANYNAME'");
    ASSERT_FALSE(status.isEmpty());
    const QString lines = plan.join(QStringLiteral(" | "));
    const int hashed = int(plan.filter(QRegularExpression(QStringLiteral("Filter: .*hashed SubPlan"))).size());
    if (onServer()) {
      if (many) {
        EXPECT_EQ(hashed, 1) << lines.toStdString();
        EXPECT_TRUE(lines.contains(QLatin1String("Index Only Scan Backward using ixnurselogbook_wardpatient"))) << lines.toStdString();
      } else {
        EXPECT_EQ(hashed, 0) << lines.toStdString();
        EXPECT_TRUE(lines.contains(QLatin1String("ixnurselogbook_hospnum"))) << lines.toStdString();
      }
      continue;
    }
    if (!many) {
      EXPECT_EQ(plan.filter(QRegularExpression(QStringLiteral("^SEARCH L USING INDEX ixNurseLogBook_HospNum \\(HospNum=\\?"))).size(), 1)
          << lines.toStdString();
      continue;
    }
    EXPECT_EQ(plan.filter(QRegularExpression(QStringLiteral("^SEARCH L USING INDEX ixNurseLogBook_WardPatient \\(DepartmentID=\\? AND RevenueID=\\?\\)"))).size(), 1)
        << lines.toStdString();
    // sorted only within one moment's rows, as they come
    EXPECT_TRUE(plan.filter(QRegularExpression(QStringLiteral("TEMP B-TREE FOR (?!RIGHT PART OF ORDER BY)"))).isEmpty()) << lines.toStdString();
  }
}

// The lists of the patients in the house look each patient's name up by his number in the index
// that holds number and name in byte order (on the server: without the case-blind collation, and
// without reading the patient's row).
TEST_F(QueryPlans, TheInHouseListsLookEachNameUpInTheNumberAndNameIndex) {
  for (const char* call : {"Clinical_Area..sp_pulmoGet_patient 'I'", "STATION..spKidney_GetPatient 'A', 'DE', '', ''"}) {
    SCOPED_TRACE(call);
    const QString search = engineSqlOf(QString::fromLatin1(call), QStringLiteral("tbPatient"));
    ASSERT_FALSE(search.isEmpty());
    if (onServer()) {
      // the demo's few patients are joined as the statistics choose: what is asked is the index a
      // patient is looked up in when he is looked up one at a time
      conn_->ExecEngine(QStringLiteral("SET enable_hashjoin = off; SET enable_mergejoin = off; SET enable_seqscan = off"));
      QStringList reads;
      bool byNumberAndName = false;
      for (const testsupport::PlanNode& n : testsupport::ServerPlanNodes(*conn_, search)) {
        reads << n.type + QLatin1Char(' ') + n.index;
        if (n.table.endsWith(QLatin1String("tbmaster")))
          byNumberAndName = n.index == QLatin1String("ixmaster_hospnumname") && !n.wholeIndex;
      }
      conn_->ExecEngine(QStringLiteral("RESET enable_hashjoin; RESET enable_mergejoin; RESET enable_seqscan"));
      EXPECT_TRUE(byNumberAndName) << reads.join(QStringLiteral(" | ")).toStdString();
      continue;
    }
    const QString lines = testsupport::QueryPlan(*conn_, search).join(QStringLiteral(" | "));
    EXPECT_TRUE(lines.contains(QStringLiteral("SEARCH M USING COVERING INDEX ixMaster_HospNumName (HospNum=?)"))) << lines.toStdString();
  }
}

// The name searches of open visits read the names from their index alone, in its order, and look
// each patient's open visit up in the index of the open visits (on the server: the visits are read
// only through an index of open visits, never the index of every visit).
TEST_F(QueryPlans, TheNameSearchesOfOpenVisitsReadTheNameIndexAndLookUpOpenVisitsOnly) {
  for (const char* call : {"STATION..spKidney_GetPatient 'O', 'DE', '', ''", "Clinical_Area..spGlobal_RegisteredOPD '0', '0', 'DE'"}) {
    SCOPED_TRACE(call);
    const QString search = engineSqlOf(QString::fromLatin1(call), QStringLiteral("CROSS JOIN"));
    ASSERT_FALSE(search.isEmpty());
    const QString lines = testsupport::QueryPlan(*conn_, search).join(QStringLiteral(" | "));
    if (onServer()) {
      // A test's few names and visits are joined as the statistics choose (hashed, or from the few
      // open visits, at this size): what is asked is which index the visits are read through. The statistics are taken afresh, so
      // that the answer does not hang on when the server last sampled the tables by itself.
      testsupport::OwnerConnection(*conn_)->ExecEngine(QStringLiteral("ANALYZE patient_data.tbmaster, patient_data.tboutpatient"));
      conn_->ExecEngine(QStringLiteral("SET enable_hashjoin = off; SET enable_mergejoin = off"));
      // The open visits are read through an index of open visits only: the small one of their
      // patients, or (where every reader sees the visits' pages whole, so that an index answers
      // alone) the one that leads with the discharge date, searched by the open visits' null date.
      // Never the index of every visit, which costs several times more per name read.
      QStringList reads;
      int visitReads = 0, openOnly = 0;
      for (const testsupport::PlanNode& n : testsupport::ServerPlanNodes(*conn_, search)) {
        if (n.table.endsWith(QLatin1String("tbcocompany"))) continue;
        reads << n.type + QLatin1Char(' ') + n.index;
        if (!n.table.endsWith(QLatin1String("tboutpatient"))) continue;
        ++visitReads;
        if ((n.type == QLatin1String("Index Scan") && n.index == QLatin1String("ixoutpatient_openhospnumbin")) ||
            (n.type.startsWith(QLatin1String("Index")) && n.index == QLatin1String("ixoutpatient_open") && !n.wholeIndex &&
             n.condition.contains(QLatin1String("dcrdate IS NULL"))))
          ++openOnly;
      }
      conn_->ExecEngine(QStringLiteral("RESET enable_hashjoin; RESET enable_mergejoin"));
      EXPECT_TRUE(visitReads > 0 && openOnly == visitReads) << reads.join(QStringLiteral(" | ")).toStdString();
      continue;
    }
    EXPECT_TRUE(lines.contains(QStringLiteral("SEARCH N USING COVERING INDEX ixMaster_NamePatient"))) << lines.toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("TEMP B-TREE FOR ORDER BY"))) << lines.toStdString();
  }
}

// The searches whose walk a server chose by its guess of how many rows a name or a flag holds: as
// the program runs them (its values, through a cursor), at the server's own costs and with the
// statistics it gathers, none reads the request lines or the patients whole before its first
// screenful (on a hospital where reading a table whole costs the server less than its look-ups
// do); the station's search looks a patient's name up only for a visit found.
TEST_F(QueryPlans, TheNameAndInHouseSearchesWalkWhateverTheServerGuesses) {
  struct Case {
    const char* call;
    const char* part;   // a text of the statement to plan
    QStringList reads;  // where given, the tables read, in the order the plan reads them
  };
  const Case cases[] = {
      {"Clinical_area..spPulmo_RequestTransaction 'PA', 'SANTOS'", "UNION ALL", {}},
      {"Clinical_area..spPulmo_RequestTransaction_chargeslip 'PA', 'SANTOS'", "UNION ALL", {}},
      {"Clinical_Area..sp_pulmoget_cashinpatient", "tbPatient2", {}},
      {"STATION..spKidney_GetPatient 'O', 'DE', '', ''", "tbOutPatient", {"tbmaster", "tboutpatient", "tbmaster"}},
  };
  if (onServer()) {
    // the server's own costs, and statistics as its autovacuum takes them
    auto cost = conn_->engine().prepare(QStringLiteral("SHOW random_page_cost"));
    ASSERT_EQ(cost->step(), db::EngineStatement::Step::Row);
    ASSERT_EQ(cost->value(0, db::ColKind::Text).toString(), QStringLiteral("4"));
    QStringList tables;
    for (const char* table : {"CLINICAL_AREA..tbPulmoMaster", "BILLING..tbCashAssessment", "PATIENT_DATA..tbMaster", "PATIENT_DATA..tbPatient",
                              "PATIENT_DATA..tbPatient2", "PATIENT_DATA..tbOutPatient"})
      tables << db::ServerTableName(engineTable(QString::fromLatin1(table)));
    testsupport::OwnerConnection(*conn_)->ExecEngine(QStringLiteral("ANALYZE ") + tables.join(QStringLiteral(", ")));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    testsupport::StatementLog log;
    conn_->SchemaChanged();  // prepared afresh, so that the log sees it
    conn_->Execute(QString::fromLatin1(c.call));
    QString engineSql, original;
    for (const auto& [sql, text] : log.statements())
      if (text.contains(QLatin1String(c.part), Qt::CaseInsensitive)) std::tie(engineSql, original) = std::tie(sql, text);
    ASSERT_FALSE(engineSql.isEmpty());
    if (!onServer()) {
      QString plan;
      const auto scans = fullScans(engineSql, &plan);
      QStringList growing;
      for (const auto& [line, name] : scans)
        if (!tableOf(name, engineSql).isEmpty()) growing << line;
      EXPECT_TRUE(growing.isEmpty()) << plan.toStdString();
      continue;
    }
    QString plan;
    QStringList whole, reads;
    for (const testsupport::PlanNode& n : testsupport::ServerCursorPlanNodes(*conn_, engineSql, original, &plan)) {
      const QString table = n.table.section(QStringLiteral("__"), 1);
      if (!n.table.isEmpty() && n.type != QLatin1String("Bitmap Heap Scan")) reads << table;
      if (n.type == QLatin1String("Seq Scan") || n.wholeIndex) {
        for (const QString& grow : kGrowing)
          if (engineTable(grow).compare(n.table, Qt::CaseInsensitive) == 0) whole << n.type + QStringLiteral(" on ") + grow;
      }
    }
    EXPECT_FALSE(reads.isEmpty()) << plan.toStdString();
    EXPECT_TRUE(whole.isEmpty()) << whole.join(QStringLiteral(", ")).toStdString() << "\n" << plan.toStdString();
    if (!c.reads.isEmpty()) {
      EXPECT_EQ(reads.join(QLatin1Char(' ')), c.reads.join(QLatin1Char(' '))) << plan.toStdString();
    }
  }
}

// The rule itself: a search by a column no index has, and one by a column only a later key of an
// index holds, are reported, naming the table they read whole.
TEST_F(QueryPlans, AFullScanOfAGrowingTableIsFound) {
  for (const char* search : {"SELECT count(*) AS n FROM BILLING..tbBillDailyBill WHERE Remarks = 'NO SUCH REMARK'",
                             "SELECT count(*) AS n FROM BILLING..tbBillDailyBill WHERE Quantity = 99"}) {
    SCOPED_TRACE(search);
    testsupport::StatementLog log;
    conn_->Execute(QString::fromLatin1(search));
    const QStringList found = scans(log);
    ASSERT_EQ(found.size(), 1) << found.join(QStringLiteral("\n\n")).toStdString();
    EXPECT_TRUE(found.front().contains(QLatin1String("scans BILLING..tbBillDailyBill"))) << found.front().toStdString();
  }
}

// The rule on the server: a program function the plan calls on every row an index finds is found,
// naming the function and the table, though no table is read whole.
TEST_F(QueryPlans, AProgramFunctionCalledOnEveryRowIsFound) {
  if (!onServer()) GTEST_SKIP() << "the embedded engine's functions are the program's own C++: each costs what an operator does";
  testsupport::StatementLog log;
  conn_->Execute(QStringLiteral("SELECT count(*) AS n FROM PATIENT_DATA..tbMaster WHERE HospNum > '1' AND isnumeric(LastName) = 1"));
  const QStringList found = scans(log);
  ASSERT_EQ(found.size(), 1) << found.join(QStringLiteral("\n\n")).toStdString();
  EXPECT_TRUE(found.front().contains(QLatin1String("isnumeric() called on every row"))) << found.front().toStdString();
  EXPECT_TRUE(found.front().contains(QLatin1String("PATIENT_DATA..tbMaster"))) << found.front().toStdString();
}

TEST_F(QueryPlans, NoReportScansAGrowingTable) {
  const QDir dir(QString::fromLocal8Bit(qgetenv("KAVDELL_REPORTS_DIR")));
  const QStringList files = dir.entryList({QStringLiteral("*.rpt"), QStringLiteral("*.RPT")}, QDir::Files);
  ASSERT_FALSE(files.isEmpty()) << dir.path().toStdString();
  testsupport::StatementLog log;
  const QDate today = clk::serverNow().date();
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    try {
      auto report = reports::Report::Open(dir.filePath(file));
      for (auto& t : report->Tables()) t.SetLogOnInfo(QString(), QStringLiteral("CLINICAL_AREA"), QString(), QString(), conn_);
      for (auto& p : report->ParameterFields()) {
        const QString n = p.Name();
        if (n == QLatin1String("DateFrom")) p.SetCurrentValue(db::UsDateText(today.addYears(-1)));
        else if (n == QLatin1String("DateTo") || n == QLatin1String("CensusDate")) p.SetCurrentValue(db::UsDateText(today));
        else if (n == QLatin1String("Department")) p.SetCurrentValue(QStringLiteral("PA"));
        else if (n == QLatin1String("ReportIndex")) p.SetCurrentValue(QStringLiteral("1"));
        else if (n == QLatin1String("PatientGroup")) p.SetCurrentValue(QStringLiteral("A"));
        else if (n == QLatin1String("SiteCode")) p.SetCurrentValue(QStringLiteral("KOV"));
        else if (n == QLatin1String("ExamCode")) p.SetCurrentValue(QStringLiteral("1001"));
        else p.SetCurrentValue(QStringLiteral("X"));
      }
      report->Refresh();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
  const QStringList found = scans(log);
  EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("\n\n")).toStdString();
}

}  // namespace
