/*
 * Resolves a typed revenue code by trying an exact match, then counting the matches, then letting
 * the user pick from a list. The picked code goes through loadExact too, so that is the one place
 * where the members are filled.
 */
#include "core/clsRevenueCode.h"

#include "core/frmSearch.h"
#include "core/globals.h"
#include "core/run_instance.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/msgbox.h"
#include "platform/db/statement.h"

namespace {

db::Connection& shared() {
  if (!gConn) throw db::DbError(QStringLiteral("No user is signed in"));
  return *gConn;
}

}  // namespace

bool clsRevenueCode::loadExact(const QString& code) {
  db::Recordset rs = shared().Execute(db::Sql(QStringLiteral("CLINICAL_AREA..spPulmo_SearchRevenue '1',%1"), code));
  // Two or more rows are refused just like none, and this return comes before any member is
  // written, so the last accepted code stays whole.
  if (!rs.IsOpen() || rs.RecordCount() != 1) return false;
  m_revenueId = rs[QStringLiteral("RevenueID")].Text();
  m_revenue = rs[QStringLiteral("Revenue")].Text();
  m_withItems = rs[QStringLiteral("WithItems")].Text();
  m_searchInventory = db::Bool(rs[QStringLiteral("SearchInventory")].Value());
  m_locationId = rs[QStringLiteral("LocationID")].Text();
  m_inventoryCode = rs[QStringLiteral("InvCode")].Text();
  return true;
}

bool clsRevenueCode::ValidateRevenue(const QString& Code) {
  if (loadExact(Code)) return true;
  db::Recordset count = shared().Execute(db::Sql(QStringLiteral("CLINICAL_AREA..spPulmo_SearchRevenue '2',%1"), Code));
  // A closed or empty result counts as zero matches and ends in the message below.
  const int matches = (count.IsOpen() && !count.Eof()) ? int(db::Number(count[QStringLiteral("recCount")].Value())) : 0;
  if (matches <= 0) {
    ui::MsgBox(QStringLiteral("Item does not exists."), ui::vbExclamation);
    return false;
  }
  frmSearch& list = ui::form<frmSearch>();
  list.SearchCaption = QStringLiteral("Revenue Codes");
  list.Criteria = Code;
  list.Query = QStringLiteral("spPulmo_SearchRevenue '0','##'");
  // The caption, criteria and query must be set before this call, which holds until the list
  // closes.
  list.ShowModal();
  if (!list.Valid) return false;
  // The code chosen may have gone from the catalogue meanwhile.
  return loadExact(list.ResultCode);
}

clsRevenueCode& gRevenueCode() { return RunInstance<clsRevenueCode>(); }
