// The catalogue procedures of the department: one exam's catalogue row, and the revenue codes
// the department may charge, searched by code or by name.
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

namespace {

// Argument: exam ID. The exam's row, whatever its status; no row for an unknown exam.
db::Recordset loadExamEntry(db::Connection& conn, const db::Args& a) {
  return conn.Execute(db::Sql(QStringLiteral("SELECT KVDExamID AS ExamID, KVDExam AS Exam, RateA, RateB, RateC, RateD, RateE, Status, "
                                     "Classification, WithPF, ProfFeeA, ProfFeeB, ProfFeeC, ProfFeeD, ProfFeeE "
                                     "FROM BUILD_FILE..tbCoKVDExam WHERE KVDExamID = %1"),
        a.text(0)));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "spPulmo_LoadExamEntry", loadExamEntry);

// Arguments: mode, code. Mode '1': the revenue code itself. Mode '2': recCount, how many codes
// start with the text or have a name that does. Mode '0': those codes, name first, code second.
// Only codes the department may charge (paactive 'Y') are found.
db::Recordset searchRevenue(db::Connection& conn, const db::Args& a) {
  const QString mode = a.text(0).trimmed();
  const QString code = a.text(1);
  if (mode == QLatin1String("1")) {
    return conn.Execute(db::Sql(QStringLiteral("SELECT RevenueID, Revenue, WithItems, SearchInventory, LocationID, InvCode "
                                       "FROM BUILD_FILE..tbCoRevenueCode WHERE RevenueID = %1 AND paactive = 'Y'"),
        code));
  }
  const db::SqlValue prefix(code.trimmed() + QLatin1Char('%'));
  const db::SqlText matches = db::Sql(QStringLiteral("FROM BUILD_FILE..tbCoRevenueCode WHERE paactive = 'Y' AND (RevenueID LIKE %1 OR Revenue LIKE %1)"),
        prefix);
  if (mode == QLatin1String("2")) return conn.Execute(db::Sql(u"SELECT count(*) AS recCount %1", matches));
  return conn.Execute(db::Sql(u"SELECT Revenue, RevenueID %1 ORDER BY Revenue, RevenueID", matches));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "spPulmo_SearchRevenue", searchRevenue);

}  // namespace
