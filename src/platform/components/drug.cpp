#include "platform/components/drug.h"

#include <QStringList>

#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"

namespace {

db::Connection& connected(const db::ConnectionPtr& conn) {
  if (!conn) throw db::DbError(QStringLiteral("The drug master is not connected"));
  return *conn;
}

QString text(const QVariant& v) { return db::Text(v); }

// A value not passed goes in as Null.
QString textOrNull(const QVariant& v) { return v.isValid() ? db::Quote(db::Text(v)) : QStringLiteral("NULL"); }

QString moneyText(double v) { return db::Currency::fromDouble(v).toString(4); }

}  // namespace

bool clsDrug::InitConnect(const db::ConnectionPtr& conn) {
  if (!conn) return false;
  conn_ = conn;
  Drug->conn_ = conn;
  Drug->generic.conn_ = conn;
  return true;
}

bool clsGenericDrug::Search(const QString& code, const QVariant& location) {
  db::Connection& conn = connected(conn_);
  QString sql = QStringLiteral("SELECT A.ItemID, A.GenericName, isnull(B.ClassificationName, '') AS ClassificationName "
                               "FROM INVENTORY..tbInvMaster A LEFT JOIN INVENTORY..tbInvClassification B "
                               "ON A.ClassificationID = B.ClassificationID WHERE A.ItemID = %1 AND A.IsGeneric = 1")
                    .arg(db::Quote(code.trimmed()));
  if (location.isValid() && !text(location).trimmed().isEmpty()) {
    sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM INVENTORY..tbinvent C WHERE C.ItemID = A.ItemID AND C.LocationID = %1)")
               .arg(db::Quote(text(location).trimmed()));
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
  db::Recordset rs = conn.Execute(
      QStringLiteral("SELECT A.ItemID, A.ItemName, isnull(A.Status, 0) AS Status, isnull(A.SellingPriceIn, 0) AS SellingPriceIn, "
                     "isnull(A.SellingPriceOut, 0) AS SellingPriceOut, "
                     "(SELECT isnull(sum(OnHand), 0) FROM INVENTORY..tbinvent B WHERE B.ItemID = A.ItemID %2) AS OnHand "
                     "FROM INVENTORY..tbInvMaster A WHERE A.ItemID = %1")
          .arg(db::Quote(code.trimmed()),
               where.isEmpty() ? QString() : QStringLiteral("AND B.LocationID = %1").arg(db::Quote(where))));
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
  const auto when = db::ParseDateText(text(v[3]));
  if (!when) throw db::DbError(QStringLiteral("The stock-card date '%1' is not a date").arg(text(v[3])));

  conn.BeginTrans();
  try {
    // Quantity issued comes off the location's stock; a movement of an item without a stock row
    // there starts one.
    db::Recordset stock = conn.Execute(QStringLiteral("SELECT OnHand FROM INVENTORY..tbinvent WHERE ItemID = %1 AND LocationID = %2")
                                           .arg(db::Quote(item), db::Quote(location)));
    double balance = -quantity;
    if (stock.Eof()) {
      conn.Execute(QStringLiteral("INSERT INTO INVENTORY..tbinvent (ItemID, LocationID, OnHand, ReorderLevel) VALUES (%1, %2, %3, 0)")
                       .arg(db::Quote(item), db::Quote(location), QString::number(balance, 'g', 15)));
    } else {
      balance = db::Number(stock["OnHand"].Value()) - quantity;
      conn.Execute(QStringLiteral("UPDATE INVENTORY..tbinvent SET OnHand = %3 WHERE ItemID = %1 AND LocationID = %2")
                       .arg(db::Quote(item), db::Quote(location), QString::number(balance, 'g', 15)));
    }
    const QString expiry = v[19].isValid() && db::ParseDateText(text(v[19])) ? db::Quote(text(v[19])) : QStringLiteral("NULL");
    const QStringList values = {textOrNull(v[0]), textOrNull(v[1]), db::Quote(item), db::Quote(db::StorageText(*when)),
                                textOrNull(v[4]), QString::number(quantity, 'g', 15), moneyText(db::Number(v[6])),
                                moneyText(db::Number(v[7])), textOrNull(v[8]), textOrNull(v[9]), textOrNull(v[10]),
                                db::Quote(location), textOrNull(v[12]), textOrNull(v[13]), moneyText(db::Number(v[14])),
                                textOrNull(v[15]), textOrNull(v[16]), textOrNull(v[17]), textOrNull(v[18]), expiry,
                                textOrNull(v[20]), db::Quote(v[21].isValid() ? text(v[21]) : QStringLiteral("O")),
                                QString::number(balance, 'g', 15), QStringLiteral("getdate()")};
    conn.Execute(QStringLiteral("INSERT INTO INVENTORY..tbInvStockCard (HospNum, IdNum, ItemID, TransDate, RefNum, Quantity, UnitCost, "
                                "Amount, UserID, Dosage, Remarks, LocationID, DoctorID, RoomID, Discount, RevenueID, StockCardRevenueID, "
                                "RequestNum, LotNo, ExpiryDate, Generic, TransType, Balance, PostedDate) VALUES (") +
                 values.join(QStringLiteral(", ")) + QLatin1Char(')'));
    conn.CommitTrans();
  } catch (...) {
    conn.RollbackTrans();
    throw;
  }
  return true;
}
