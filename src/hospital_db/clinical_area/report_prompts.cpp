// The exam list of the transaction-report prompt: every exam and procedure of the department's
// catalogue, by name.
#include "platform/db/connection.h"
#include "platform/db/registry.h"

namespace {

db::Recordset listOfExams(db::Connection& conn, const db::Args&) {
  return conn.Execute(QStringLiteral("SELECT KVDExamID AS ItemID, KVDExam AS ItemName FROM BUILD_FILE..tbCoKVDExam "
                                     "ORDER BY KVDExam, KVDExamID"));
}
KAVDELL_READING_PROCEDURE("Clinical_Area", "spPulmo_ListofExamsSupply", listOfExams);

}  // namespace
