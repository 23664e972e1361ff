// The department's lines paid on an official receipt, which request entry charges on cash basis.
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

namespace {

// Argument: official-receipt number. Its assessed lines of the department, with the exam's name.
db::Recordset paidLines(db::Connection& conn, const db::Args& a) {
  return conn.Execute(db::Sql(QStringLiteral("SELECT A.ItemID, E.KVDExam AS Exam, A.Quantity, A.Amount "
                                     "FROM BILLING..tbCashAssessment A LEFT JOIN BUILD_FILE..tbCoKVDExam E ON E.KVDExamID = A.ItemID "
                                     "WHERE A.ORNumber = %1 AND A.RevenueID = 'PA'"),
        a.key(0).trimmed()));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "sp_pulmogetcashexam", paidLines);

}  // namespace
