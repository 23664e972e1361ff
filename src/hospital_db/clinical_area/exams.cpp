// The catalogue procedures of the department: one exam's catalogue row, and the revenue codes
// the department may charge, searched by code or by name.
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"

namespace {

// Argument: exam ID. The exam's row, whatever its status; no row for an unknown exam.
db::Recordset loadExamEntry(db::Connection& conn, const db::Args& a) {
  return conn.Execute(QStringLiteral("SELECT KVDExamID AS ExamID, KVDExam AS Exam, RateA, RateB, RateC, RateD, RateE, Status, "
                                     "Classification, WithPF, ProfFeeA, ProfFeeB, ProfFeeC, ProfFeeD, ProfFeeE "
                                     "FROM BUILD_FILE..tbCoKVDExam WHERE KVDExamID = %1")
                          .arg(db::Quote(a.text(0))));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "spPulmo_LoadExamEntry", loadExamEntry);

// Arguments: mode, code. Mode '1': the revenue code itself. Mode '2': recCount, how many codes
// start with the text or have a name that does. Mode '0': those codes, name first, code second.
// Only codes the department may charge (paactive 'Y') are found.
db::Recordset searchRevenue(db::Connection& conn, const db::Args& a) {
  const QString mode = a.text(0).trimmed();
  const QString code = a.text(1);
  if (mode == QLatin1String("1")) {
    return conn.Execute(QStringLiteral("SELECT RevenueID, Revenue, WithItems, SearchInventory, LocationID, InvCode "
                                       "FROM BUILD_FILE..tbCoRevenueCode WHERE RevenueID = %1 AND paactive = 'Y'")
                            .arg(db::Quote(code)));
  }
  const QString prefix = db::Quote(code.trimmed() + QLatin1Char('%'));
  const QString matches = QStringLiteral("FROM BUILD_FILE..tbCoRevenueCode WHERE paactive = 'Y' AND (RevenueID LIKE %1 OR Revenue LIKE %1)").arg(prefix);
  if (mode == QLatin1String("2")) return conn.Execute(QStringLiteral("SELECT count(*) AS recCount ") + matches);
  return conn.Execute(QStringLiteral("SELECT Revenue, RevenueID ") + matches + QStringLiteral(" ORDER BY Revenue"));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "spPulmo_SearchRevenue", searchRevenue);

}  // namespace
