#include "platform/components/code_search.h"

#include <functional>

#include "platform/components/listing_window.h"
#include "platform/db/quote.h"
#include "platform/ui/form.h"

namespace {

struct Listing {
  int number;
  const char* caption;
  // Rows matching a search text (code first), and the row of one code.
  QString (*list)(const QString& text);
  QString (*exact)(const QString& code);
  void (*fill)(clsCodeSearch& search, const db::Recordset& row);
};

QString like(const QString& text) { return db::Quote(text + QLatin1Char('%')); }

const Listing kListings[] = {
    {clsCodeSearch::kAddressListing, "Towns",
     [](const QString& text) {
       return QStringLiteral("SELECT ZipCode AS [Code], Town, Province FROM BUILD_FILE..tbCoTown "
                             "WHERE Town LIKE %1 OR ZipCode LIKE %1 ORDER BY Town, Province")
           .arg(like(text));
     },
     [](const QString& code) {
       return QStringLiteral("SELECT ZipCode, Town, Province FROM BUILD_FILE..tbCoTown WHERE ZipCode = %1").arg(db::Quote(code));
     },
     [](clsCodeSearch& search, const db::Recordset& row) {
       search.AddressRecord = {row["ZipCode"].Text(), row["Town"].Text(), row["Province"].Text()};
     }},
    {clsCodeSearch::kCivilStatusListing, "Civil Status",
     [](const QString& text) {
       return QStringLiteral("SELECT CivilStatusID AS [Code], CivilStatus AS [Civil Status] FROM BUILD_FILE..tbCoCivilStatus "
                             "WHERE CivilStatus LIKE %1 OR CivilStatusID LIKE %1 ORDER BY CivilStatusID")
           .arg(like(text));
     },
     [](const QString& code) {
       return QStringLiteral("SELECT CivilStatusID, CivilStatus FROM BUILD_FILE..tbCoCivilStatus WHERE CivilStatusID = %1")
           .arg(db::Quote(code));
     },
     [](clsCodeSearch& search, const db::Recordset& row) {
       search.CivilStatusRecord = {row["CivilStatusID"].Text(), row["CivilStatus"].Text()};
     }},
};

}  // namespace

bool clsCodeSearch::SearchListing(const QString& text, int listing) {
  Cancelled = false;
  const Listing* found = nullptr;
  for (const Listing& l : kListings)
    if (l.number == listing) found = &l;
  if (!found) throw db::DbError(QStringLiteral("The code search has no listing %1").arg(listing));
  if (!Connection) throw db::DbError(QStringLiteral("The code search is not connected"));
  db::Connection& conn = *Connection;

  const QString key = text.trimmed();
  if (SearchMode && !key.isEmpty()) {
    db::Recordset rs = conn.Execute(found->exact(key));
    if (rs.RecordCount() == 1) {
      found->fill(*this, rs);
      return true;
    }
  }
  auto& window = ui::form<frmCodeSearchList>();
  window.Caption = QString::fromLatin1(found->caption);
  window.SearchText = key;
  window.Search = [&conn, found](const QString& t) { return conn.Execute(found->list(t)); };
  window.ShowModal();
  if (!window.Valid) {
    Cancelled = true;
    return false;
  }
  db::Recordset rs = conn.Execute(found->exact(window.ResultCode));
  if (rs.Eof()) {
    Cancelled = true;
    return false;
  }
  found->fill(*this, rs);
  return true;
}
