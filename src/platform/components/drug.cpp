/*
 * Looks items up in the inventory master and books stock movements against a location. InitConnect
 * must come first: it gives the same connection to the component, its drug item and that item's
 * generic part, and the other methods throw without one. A search fills the fields of its own
 * object, or leaves them as they were when no row matches. AppendStockCard lowers the stock and
 * writes the card line as one unit.
 */
#include "platform/components/drug.h"

#include <QStringList>

#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/db/statement.h"

namespace {

db::Connection& connected(const db::ConnectionPtr& conn) {
  if (!conn) throw db::DbError(QStringLiteral("The drug master is not connected"));
  return *conn;
}

QString text(const QVariant& v) { return db::Text(v); }

// A value not passed goes in as Null.
db::SqlValue textOrNull(const QVariant& v) { return v.isValid() ? db::SqlValue(db::Text(v)) : db::SqlValue(db::Null); }

db::SqlValue moneyText(double v) { return db::Currency::fromDouble(v); }

}  // namespace

bool clsDrug::InitConnect(const db::ConnectionPtr& conn) {
  // A null connection is refused before anything is assigned, so the one set earlier stays in use.
  if (!conn) return false;
  conn_ = conn;
  Drug->conn_ = conn;
  Drug->generic.conn_ = conn;
  return true;
}

bool clsGenericDrug::Search(const QString& code, const QVariant& location) {
  db::Connection& conn = connected(conn_);
  QString sql = db::Sql(QStringLiteral("SELECT A.ItemID, A.GenericName, isnull(B.ClassificationName, '') AS ClassificationName "
                               "FROM INVENTORY..tbInvMaster A LEFT JOIN INVENTORY..tbInvClassification B "
                               "ON A.ClassificationID = B.ClassificationID WHERE A.ItemID = %1 AND A.IsGeneric = 1"),
        code.trimmed());
  // A location that is absent or blank does not narrow the search. Otherwise the item needs a
  // stock row there, and a row with nothing on hand is enough.
  if (location.isValid() && !text(location).trimmed().isEmpty()) {
    sql += db::Sql(QStringLiteral(" AND EXISTS (SELECT 1 FROM INVENTORY..tbinvent C WHERE C.ItemID = A.ItemID AND C.LocationID = %1)"),
        text(location).trimmed());
  }
  db::Recordset rs = conn.Execute(sql);
  if (rs.Eof()) return false;
  GenericName = rs["GenericName"].Text();
  ClassificationName = rs["ClassificationName"].Text();
  return true;
}

bool clsDrugItem::SearchDrug(const QString& code, const QVariant& location, const QVariant&, const QVariant&) {
  db::Connection& conn = connected(conn_);
  const QString where = text(location).trimmed();
  // The stock is summed in a subquery, so an item without stock rows is still found, with 0 on
  // hand. With 5 at one location and 3 at another, a blank location gives 8 and the first location
  // gives 5.
  db::Recordset rs = conn.Execute(
      db::Sql(QStringLiteral("SELECT A.ItemID, A.ItemName, isnull(A.Status, 0) AS Status, isnull(A.SellingPriceIn, 0) AS SellingPriceIn, "
                     "isnull(A.SellingPriceOut, 0) AS SellingPriceOut, "
                     "(SELECT isnull(sum(OnHand), 0) FROM INVENTORY..tbinvent B WHERE B.ItemID = A.ItemID %2) AS OnHand "
                     "FROM INVENTORY..tbInvMaster A WHERE A.ItemID = %1"),
        code.trimmed(), db::SqlText::Trusted(where.isEmpty() ? QString() : db::Sql(QStringLiteral("AND B.LocationID = %1"),
        where))));
  if (rs.Eof()) return false;
  DrugCode = rs["ItemID"].Text();
  DrugName = rs["ItemName"].Text();
  Status = db::Bool(rs["Status"].Value());
  Invent.stockOnHand = db::Number(rs["OnHand"].Value());
  Invent.SellingPriceIn = db::Number(rs["SellingPriceIn"].Value());
  Invent.SellingPriceOut = db::Currency::fromVariant(rs["SellingPriceOut"].Value()).toString(2);
  return true;
}

bool clsDrugItem::AppendStockCard(const StockCardValues& v) {
  db::Connection& conn = connected(conn_);
  const QString item = text(v[2]).trimmed();
  const QString location = text(v[11]).trimmed();
  const double quantity = db::Number(v[5]);
  // Checked before the transaction begins, so a bad date throws with nothing changed.
  const auto when = db::ParseDateText(text(v[3]));
  if (!when) throw db::DbError(QStringLiteral("The stock-card date '%1' is not a date").arg(text(v[3])));

  // On its own, a movement is a save of its own. Inside a caller's save it is part of that save,
  // which the failure undoes whole (see AppendStockCard): the save does not stop to hear the
  // movement's outcome apart.
  const bool own = conn.TransactionLevel() == 0;
  if (own) conn.BeginTrans();
  try {
    // Quantity issued comes off the location's stock; a movement of an item without a stock row
    // there starts one, at nothing on hand. Worked out by the statements themselves, so that a save
    // sends them without waiting for a stock read.
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO INVENTORY..tbinvent (ItemID, LocationID, OnHand, ReorderLevel) SELECT %1, %2, 0, 0 "
                                        "WHERE NOT EXISTS (SELECT ItemID FROM INVENTORY..tbinvent WHERE ItemID = %1 AND LocationID = %2)"),
                         item, location));
    // With 10 on hand a quantity of 4 leaves 6; a row just started at 0 goes to -4. A negative
    // quantity adds to the stock.
    conn.Execute(db::Sql(QStringLiteral("UPDATE INVENTORY..tbinvent SET OnHand = isnull(OnHand, 0) - %3 WHERE ItemID = %1 AND LocationID = %2"),
                         item, location, quantity));
    // Read by the insert itself, so the insert must run after the update: the card then shows the
    // stock left by this movement, 6 in the case above.
    const db::SqlText balance =
        db::Sql(QStringLiteral("(SELECT OnHand FROM INVENTORY..tbinvent WHERE ItemID = %1 AND LocationID = %2)"), item, location);
    // An expiry date that is absent or cannot be read is stored as Null, whereas a bad movement
    // date stops the whole call.
    const db::SqlValue expiry = v[19].isValid() && db::ParseDateText(text(v[19])) ? db::SqlValue(text(v[19])) : db::SqlValue(db::Null);
    // The order must match the column list of the insert below: v[0] to v[21] fill the first 22
    // columns, then come the balance and the posting time. A movement type not passed becomes "O".
    const std::vector<db::SqlValue> values = {textOrNull(v[0]), textOrNull(v[1]), item, *when,
                                textOrNull(v[4]), quantity, moneyText(db::Number(v[6])),
                                moneyText(db::Number(v[7])), textOrNull(v[8]), textOrNull(v[9]), textOrNull(v[10]),
                                location, textOrNull(v[12]), textOrNull(v[13]), moneyText(db::Number(v[14])),
                                textOrNull(v[15]), textOrNull(v[16]), textOrNull(v[17]), textOrNull(v[18]), expiry,
                                textOrNull(v[20]), v[21].isValid() ? text(v[21]) : QStringLiteral("O"),
                                balance, db::SqlText(u"getdate()")};
    conn.Execute(db::Sql(u"INSERT INTO INVENTORY..tbInvStockCard (HospNum, IdNum, ItemID, TransDate, RefNum, Quantity, UnitCost, "
                         u"Amount, UserID, Dosage, Remarks, LocationID, DoctorID, RoomID, Discount, RevenueID, StockCardRevenueID, "
                         u"RequestNum, LotNo, ExpiryDate, Generic, TransType, Balance, PostedDate) VALUES (%1)",
                         db::SqlJoin(values)));
    if (own) conn.CommitTrans();
  } catch (...) {
    // A caller's transaction is left open for the caller to undo. Failure is told by the exception
    // alone, as this method never returns false.
    if (own) conn.RollbackTrans();
    throw;
  }
  return true;
}
