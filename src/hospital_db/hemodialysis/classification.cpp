// Whether an item's classification calls for the formulary question before it is charged.
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

namespace {

// Argument: item code. A row when the item's classification is checked against the formulary.
db::Recordset classificationType(db::Connection& conn, const db::Args& a) {
  return conn.Execute(db::Sql(QStringLiteral("SELECT A.ItemID, B.ClassificationID, B.ClassificationName FROM INVENTORY..tbInvMaster A "
                                     "INNER JOIN INVENTORY..tbInvClassification B ON A.ClassificationID = B.ClassificationID "
                                     "WHERE A.ItemID = %1 AND B.CheckPNF = 1"),
        a.text(0).trimmed()));
}
KAVDELL_READING_PROCEDURE("HEMODIALYSIS", "CheckClassificationType", classificationType);

}  // namespace
