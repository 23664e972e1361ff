// The catalogue of the department's rights: one item per right, its ID the number the main
// window asks the rights check for. Items are never deleted, only set inactive.
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE CLINICAL_AREA..tbPulmoUserSettings (
    ItemID varchar(10) NOT NULL, Description varchar(100), Status varchar(1)))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixPulmoUserSettings_Item ON CLINICAL_AREA..tbPulmoUserSettings (ItemID)");

namespace {

// Argument: a search text. The items whose ID is the text or whose description begins with it
// (every item for an empty text), in the order of their numbers: 0 the ID, 1 the description,
// 2 the status.
db::Recordset searchProgramAccess(db::Connection& conn, const db::Args& a) {
  const QString text = a.text(0).trimmed();
  return conn.Execute(db::Sql(QStringLiteral("SELECT ItemID AS [Code], Description, Status FROM CLINICAL_AREA..tbPulmoUserSettings "
                                     "WHERE ItemID = %1 OR isnull(Description, '') LIKE %2 ORDER BY len(ItemID), ItemID"),
        text, text + QLatin1Char('%')));
}
KAVDELL_READING_PROCEDURE("CLINICAL_AREA", "spPulmo_SearchProgramAccess", searchProgramAccess);

// Arguments: mode ('A' add, 'B' change), item ID (ignored when adding), description, status.
// Returns the item's ID (ItemID). A new item takes the number after the highest one; changing
// an item that does not exist fails, so the caller never reports a change that was not made.
db::Recordset saveProgramSettings(db::Connection& conn, const db::Args& a) {
  const QString mode = a.key(0).trimmed().toUpper();
  const QString status = a.key(3).trimmed().toUpper() == QLatin1String("A") ? QStringLiteral("A") : QStringLiteral("I");
  QString id;
  if (mode == QLatin1String("A")) {
    db::Recordset top = conn.Execute(QStringLiteral(
        "SELECT isnull(max(CASE WHEN isnumeric(ItemID) = 1 THEN cast(ItemID AS int) END), 0) + 1 AS NextID "
        "FROM CLINICAL_AREA..tbPulmoUserSettings"));
    id = QString::number(top["NextID"].Value().toLongLong());
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO CLINICAL_AREA..tbPulmoUserSettings (ItemID, Description, Status) VALUES (%1, %2, %3)"),
        id, a.text(2), status));
  } else if (mode == QLatin1String("B")) {
    id = a.key(1).trimmed();
    db::Recordset found =
        conn.Execute(db::Sql(QStringLiteral("SELECT count(*) AS n FROM CLINICAL_AREA..tbPulmoUserSettings WHERE ItemID = %1"),
        id));
    if (found["n"].Value().toInt() == 0) throw db::DbError(QStringLiteral("There is no access item %1.").arg(id));
    conn.Execute(db::Sql(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoUserSettings SET Description = %1, Status = %2 WHERE ItemID = %3"),
        a.text(2), status, id));
  } else {
    throw db::DbError(QStringLiteral("Unknown save mode '%1'.").arg(mode));
  }
  return db::Recordset::FromRows({QStringLiteral("ItemID")}, {{id}});
}
KAVDELL_PROCEDURE("CLINICAL_AREA", "spPulmo_SaveProgramSettings", saveProgramSettings);

// One item per right the main window asks for, named by what it guards ("13" is never asked).
void seedProgramAccess(db::Connection& conn) {
  const std::pair<int, const char*> items[] = {
      {1, "Cash Assessment"},
      {2, "Charge Entry"},
      {3, "In-Patient Request Entry"},
      {4, "Discharge Notice"},
      {5, "Pharmacy and Central Supply Requests"},
      {6, "Result Entry"},
      {7, "Result Inquiry"},
      {8, "Request Cancellation"},
      {9, "Charge Slip Reprinting"},
      {10, "Patient Ledger"},
      {11, "Census by Station"},
      {12, "All Patient Census"},
      {14, "Audit Report"},
      {15, "Statistical Report"},
      {16, "Monthly Report"},
      {17, "Daily Income Report"},
      {18, "Assessment Status"},
      {19, "Pharmacy and CSR Request Status"},
      {20, "Receivables and Result Cancellation"},
  };
  for (const auto& [id, description] : items)
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO CLINICAL_AREA..tbPulmoUserSettings (ItemID, Description, Status) VALUES (%1, %2, 'A')"),
        QString::number(id), QString::fromLatin1(description)));
}
KAVDELL_SEED(20, "rights catalogue", seedProgramAccess);

}  // namespace
