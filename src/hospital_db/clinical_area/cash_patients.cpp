// The department's side of cash patients: the assessed items waiting to be linked to a patient,
// the exams of one assessment, and the walk-in patients by name.
#include "hospital_db/patient_data/patient_sql.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

namespace {

// No arguments. One row per assessed item of the department: 0 the assessment number, 1 the
// patient's name, 2 the item code, 3 its description, 4 the amount, 5 the quantity, 6 the date.
db::Recordset cashLink(db::Connection& conn, const db::Args&) {
  return conn.Execute(
      QStringLiteral("SELECT A.RefNum AS [Assess. No.], A.PatientName AS [Patient Name], A.ItemID AS [Code], "
                     "E.KVDExam AS [Description], A.Amount, A.Quantity AS [Qty], A.TransDate AS [Date] "
                     "FROM BILLING..tbCashAssessment A LEFT JOIN BUILD_FILE..tbCoKVDExam E ON E.KVDExamID = A.ItemID "
                     "WHERE A.RevenueID = 'PA' ORDER BY A.RefNum, A.ItemID"));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "spPulmo_CashLink", cashLink);

// Argument: an assessment number. The department's exams of that assessment. The price is the
// amount of one; a line without an amount has its exam's assessed rate, so that the quantity
// given for it later has a price.
db::Recordset listOutExams(db::Connection& conn, const db::Args& a) {
  return conn.Execute(
      db::Sql(QStringLiteral("SELECT A.ItemID AS Code, E.KVDExam AS Description, "
                     "CASE WHEN isnull(A.Amount, 0) = 0 THEN isnull(A.RoutinePrice, 0) WHEN isnull(A.Quantity, 0) = 0 THEN A.Amount "
                     "ELSE A.Amount / A.Quantity END AS Price, "
                     "A.Quantity, A.Amount "
                     "FROM BILLING..tbCashAssessment A LEFT JOIN BUILD_FILE..tbCoKVDExam E ON E.KVDExamID = A.ItemID "
                     "WHERE A.RefNum = %1 AND A.RevenueID = 'PA' ORDER BY A.ItemID"),
        a.text(0).trimmed()));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "spPulmo_ListOutExams", listOutExams);

// Argument: the start of the last name. Walk-in patients: 0 hospital number, 1 visit number (a
// walk-in's is its hospital number), 2-4 names, 5 birth date, 6 age, 7 sex, 8 civil status,
// 9 house, 10 barangay, 11 town and province.
db::Recordset cashPatients(db::Connection& conn, const db::Args& a) {
  return conn.Execute(
      db::Sql(QStringLiteral("SELECT HospNum AS [Hospital #], HospNum AS [OPD #], LastName AS [Last Name], FirstName AS [First Name], "
                     "MiddleName AS [Middle Name], BirthDate AS [Birth Date], isnull(%1, Age) AS Age, Sex, CivilStatusID AS [Civil Status], "
                     "Address1 AS [House], Address2 AS [Barangay], Address3 AS [Town] "
                     "FROM PATIENT_DATA..tbCashPatient WHERE LastName LIKE %2 ORDER BY LastName, FirstName, HospNum"),
        patientsql::Age(QStringLiteral("BirthDate")), a.text(0).trimmed() + QLatin1Char('%')));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "spPulmo_CashPatient", cashPatients);

}  // namespace
