/*
 * Lets the user pick an item from one location's stock. ShowList gives the window a query to run
 * for each search text, then waits in ShowModal until the window closes. InitConnection must have
 * kept a connection first, or ShowList throws.
 */
#include "platform/components/drug_list.h"

#include "platform/components/listing_window.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/form.h"
#include "platform/db/statement.h"

std::shared_ptr<clsDrugList> gDrugList;
bool gByGeneric = false;

bool& clsDrugList::SimulateConnectFailure() {
  static bool fail = false;
  return fail;
}

bool clsDrugList::InitConnection(const db::ConnectionPtr& conn) {
  conn_ = SimulateConnectFailure() ? nullptr : conn;
  return conn_ != nullptr;
}

QString clsDrugList::ShowList(const QString& search, const QVariant& option, const QVariant& location) {
  (void)option;
  if (!conn_) throw db::DbError(QStringLiteral("The drug list is not connected"));
  db::Connection& conn = *conn_;
  const QString where = db::Text(location).trimmed();
  const bool byGeneric = generic;

  auto& window = ui::form<frmDrugList>();
  window.Caption = ListTitle;
  window.SearchText = search.trimmed();
  // The location and the by-generic choice are copied here, so every search of this showing uses
  // the same ones.
  window.Search = [&conn, where, byGeneric](const QString& text) {
    // The name searched starts with the text, so the name's index bounds the search.
    const QString name = byGeneric ? QStringLiteral("M.GenericName") : QStringLiteral("M.ItemName");
    // ItemID has to stay the first column, because the window returns column 0 as ResultCode. By
    // generic name, the text AMOX gives M.GenericName LIKE 'AMOX%', in generic-name order; ItemID
    // settles ties.
    return conn.Execute(db::Sql(QStringLiteral("SELECT I.ItemID AS [Code], M.ItemName AS [Item], isnull(M.GenericName, '') AS [Generic Name], "
                                       "isnull(I.OnHand, 0) AS [On Hand], CONVERT(varchar(20), isnull(M.SellingPriceIn, 0)) AS [Price] "
                                       "FROM INVENTORY..tbInvMaster M INNER JOIN INVENTORY..tbinvent I ON I.ItemID = M.ItemID "
                                       "WHERE I.LocationID = %1 AND %2 LIKE %3 ORDER BY %2, M.ItemID"),
        where, db::SqlText::Trusted(name), text + QLatin1Char('%')));
  };
  window.ShowModal();
  return window.Valid ? window.ResultCode : QString();
}
