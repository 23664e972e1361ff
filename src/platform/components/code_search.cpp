/*
 * Turns a listing number into two queries and a fill function through one table, kListings, which
 * both public searches use. A search text goes through list, whose rows the window shows; a code,
 * typed or chosen there, goes through exact, and fill copies the row found into the component's
 * record for that listing. The queries are built anew at each call, so those for other revenue and
 * examinations follow the OtherSectionID set at that moment.
 */
#include "platform/components/code_search.h"

#include <functional>

#include "platform/components/listing_window.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/form.h"
#include "platform/db/statement.h"

namespace {

// The queries read the component for what narrows a listing beyond the text (OtherSectionID).
struct Listing {
  int number;
  const char* caption;
  // Rows matching a search text (code first), and the row of one code.
  db::SqlText (*list)(const clsCodeSearch& search, const QString& text);
  // Must select every column that fill reads, since fill looks the columns up by name.
  db::SqlText (*exact)(const clsCodeSearch& search, const QString& code);
  void (*fill)(clsCodeSearch& search, const db::Recordset& row);
};


// Rates are money: read to the cent, Null as 0.
double money(const db::Recordset& row, const QString& column) {
  return db::Currency::fromVariant(row[column].Value()).round(2).toDouble();
}

// Needs a row holding Outpatient and RateA to RateI, which SectionCatalogue::exact selects.
void readRates(clsItemRates& rates, const db::Recordset& row) {
  rates.Outpatient = money(row, QStringLiteral("Outpatient"));
  // The pointers stand in the order of the class letters, because the loop builds the column name
  // from the same index: i = 2 reads column RateC into rates.RateC.
  double* const byClass[] = {&rates.RateA, &rates.RateB, &rates.RateC, &rates.RateD, &rates.RateE,
                             &rates.RateF, &rates.RateG, &rates.RateH, &rates.RateI};
  for (int i = 0; i < 9; ++i) *byClass[i] = money(row, QStringLiteral("Rate") + QChar(u'A' + i));
}

// A priced catalogue whose listing offers the active items of one section (OtherSectionID).
struct SectionCatalogue {
  // These names go into the SQL as trusted text, not as values, so they must stay constants
  // written in the code and never come from input.
  const char *table, *id, *name, *heading;

  db::SqlText list(const clsCodeSearch& search, const QString& text) const {
    // The marks are numbered, so one argument can serve several places: %6, the search pattern, is
    // tried on both the name and the code.
    return db::Sql(QStringLiteral("SELECT %1 AS [Code], %2 AS [%3] FROM %4 WHERE RevenueID = %5 AND Status = 'A' "
                          "AND (%2 LIKE %6 OR %1 LIKE %6) ORDER BY %2, %1"),
        db::SqlText::Trusted(QLatin1String(id)), db::SqlText::Trusted(QLatin1String(name)), db::SqlText::Trusted(QLatin1String(heading)), db::SqlText::Trusted(QLatin1String(table)), section(search), db::StartsWith(text));
  }
  db::SqlText exact(const clsCodeSearch& search, const QString& code) const {
    // Repeats the section and status conditions of list, so a code of another section or an
    // inactive item is not found even when typed exactly. FixRate and the rates are read here
    // because the list query leaves them out.
    return db::Sql(QStringLiteral("SELECT %1, %2, FixRate, Outpatient, RateA, RateB, RateC, RateD, RateE, RateF, RateG, RateH, RateI "
                          "FROM %3 WHERE %1 = %4 AND RevenueID = %5 AND Status = 'A'"),
        db::SqlText::Trusted(QLatin1String(id)), db::SqlText::Trusted(QLatin1String(name)), db::SqlText::Trusted(QLatin1String(table)), code, section(search));
  }
  static QString section(const clsCodeSearch& search) { return search.OtherSectionID.trimmed(); }
};

const SectionCatalogue kOtherRevenue{"BUILD_FILE..tbCoOtherRevenue", "OtherRevenueID", "OtherRevenue", "Description"};
const SectionCatalogue kExams{"BUILD_FILE..tbCoKVDExam", "KVDExamID", "KVDExam", "Examination"};

const Listing kListings[] = {
    {clsCodeSearch::kAddressListing, "Towns",
     [](const clsCodeSearch&, const QString& text) {
       return db::Sql(QStringLiteral("SELECT ZipCode AS [Code], Town, Province FROM BUILD_FILE..tbCoTown "
                             "WHERE Town LIKE %1 OR ZipCode LIKE %1 ORDER BY Town, Province, ZipCode"),
        db::StartsWith(text));
     },
     [](const clsCodeSearch&, const QString& code) {
       return db::Sql(QStringLiteral("SELECT ZipCode, Town, Province FROM BUILD_FILE..tbCoTown WHERE ZipCode = %1"),
        code);
     },
     [](clsCodeSearch& search, const db::Recordset& row) {
       search.AddressRecord = {row["ZipCode"].Text(), row["Town"].Text(), row["Province"].Text()};
     }},
    {clsCodeSearch::kCivilStatusListing, "Civil Status",
     [](const clsCodeSearch&, const QString& text) {
       return db::Sql(QStringLiteral("SELECT CivilStatusID AS [Code], CivilStatus AS [Civil Status] FROM BUILD_FILE..tbCoCivilStatus "
                             "WHERE CivilStatus LIKE %1 OR CivilStatusID LIKE %1 ORDER BY CivilStatusID"),
        db::StartsWith(text));
     },
     [](const clsCodeSearch&, const QString& code) {
       return db::Sql(QStringLiteral("SELECT CivilStatusID, CivilStatus FROM BUILD_FILE..tbCoCivilStatus WHERE CivilStatusID = %1"),
        code);
     },
     [](clsCodeSearch& search, const db::Recordset& row) {
       search.CivilStatusRecord = {row["CivilStatusID"].Text(), row["CivilStatus"].Text()};
     }},
    // Doctors still practising at the hospital.
    {clsCodeSearch::kDoctorListing, "Doctors",
     [](const clsCodeSearch&, const QString& text) {
       // A Null joined with + makes the whole name Null, so isnull keeps a doctor without a middle
       // name readable in the list.
       return db::Sql(QStringLiteral("SELECT DoctorID AS [Code], LastName + ', ' + FirstName + ' ' + isnull(MiddleName, '') AS [Name] "
                             "FROM BUILD_FILE..tbCoDoctor WHERE Status = 'A' AND (LastName LIKE %1 OR DoctorID LIKE %1) "
                             "ORDER BY LastName, FirstName, DoctorID"),
        db::StartsWith(text));
     },
     [](const clsCodeSearch&, const QString& code) {
       return db::Sql(QStringLiteral("SELECT DoctorID, LastName, FirstName, MiddleName FROM BUILD_FILE..tbCoDoctor "
                             "WHERE DoctorID = %1 AND Status = 'A'"),
        code);
     },
     [](clsCodeSearch& search, const db::Recordset& row) {
       search.DoctorRecord = {row["DoctorID"].Text(), row["LastName"].Text(), row["FirstName"].Text(), row["MiddleName"].Text()};
     }},
    {clsCodeSearch::kDosageListing, "Dosages",
     [](const clsCodeSearch&, const QString& text) {
       return db::Sql(QStringLiteral("SELECT DosageID AS [Code], Dosage, Frequency AS [Qty] FROM BUILD_FILE..tbCoDosage "
                             "WHERE Dosage LIKE %1 OR DosageID LIKE %1 ORDER BY DosageID"),
        db::StartsWith(text));
     },
     [](const clsCodeSearch&, const QString& code) {
       return db::Sql(QStringLiteral("SELECT DosageID, Dosage, Frequency FROM BUILD_FILE..tbCoDosage WHERE DosageID = %1"),
        code);
     },
     [](clsCodeSearch& search, const db::Recordset& row) {
       search.DosageRecord = {row["DosageID"].Text(), row["Dosage"].Text(), row["Frequency"].Text()};
     }},
    // Equipment or oxygen: the active items of the section in OtherSectionID.
    {clsCodeSearch::kOtherRevenueListing, "Other Revenue",
     [](const clsCodeSearch& search, const QString& text) { return kOtherRevenue.list(search, text); },
     [](const clsCodeSearch& search, const QString& code) { return kOtherRevenue.exact(search, code); },
     [](clsCodeSearch& search, const db::Recordset& row) {
       // Filled as a new record and then assigned whole, so nothing of the item chosen before
       // remains in it.
       clsOtherRevenueRecord record;
       record.ResultCode = row["OtherRevenueID"].Text();
       record.OtherRevenue = row["OtherRevenue"].Text();
       readRates(record, row);
       search.OtherRevenueRecord = record;
       // The charge line reads its fixed-rate flag from the exam record, for these lines too.
       search.KVDExamRecord.Fixrate = row["FixRate"].Text();
     }},
    // The active examinations of the department in OtherSectionID.
    {clsCodeSearch::kExamListing, "Examinations",
     [](const clsCodeSearch& search, const QString& text) { return kExams.list(search, text); },
     [](const clsCodeSearch& search, const QString& code) { return kExams.exact(search, code); },
     [](clsCodeSearch& search, const db::Recordset& row) {
       clsKVDExamRecord record;
       record.ResultCode = row["KVDExamID"].Text();
       record.KVDExam = row["KVDExam"].Text();
       record.Fixrate = row["FixRate"].Text();
       readRates(record, row);
       search.KVDExamRecord = record;
     }},
};

}  // namespace

// The size is tested first, so an empty text is refused before its first character is read.
bool clsItemRates::IsRateClass(const QString& letter) {
  return letter.size() == 1 && letter[0] >= u'A' && letter[0] <= u'I';
}

std::optional<double> clsItemRates::rateOfClass(const QString& letter) const {
  if (!IsRateClass(letter)) return std::nullopt;
  // The array must keep the order of the letters, since the distance from 'A' is the index: "C"
  // gives 2, which is RateC. The check above keeps that index within 0 to 8.
  const double byClass[] = {RateA, RateB, RateC, RateD, RateE, RateF, RateG, RateH, RateI};
  return byClass[letter[0].unicode() - u'A'];
}

namespace {

// The reference is to an entry of the constant table, so callers may keep it, as SearchListing
// does in the window's query function.
const Listing& listingOf(int listing) {
  for (const Listing& l : kListings)
    if (l.number == listing) return l;
  throw db::DbError(QStringLiteral("The code search has no listing %1").arg(listing));
}

}  // namespace

// An unknown listing or a missing connection throws even for a blank code. When the answer is
// false the listing's record keeps what it held before, so callers must look at the result before
// reading it.
bool clsCodeSearch::FindCode(const QString& code, int listing) {
  Cancelled = false;
  const Listing& found = listingOf(listing);
  if (!Connection) throw db::DbError(QStringLiteral("The code search is not connected"));
  const QString key = code.trimmed();
  if (key.isEmpty()) return false;
  db::Recordset rs = Connection->Execute(found.exact(*this, key));
  // Exactly one row is asked for: none means an unknown code, and with several it would be open
  // which one was meant.
  if (rs.RecordCount() != 1) return false;
  found.fill(*this, rs);
  return true;
}

bool clsCodeSearch::SearchListing(const QString& text, int listing) {
  const Listing* found = &listingOf(listing);
  // FindCode has already filled the record when it answers true. Its false is no failure here: the
  // same text then goes to the window as a search text.
  if (SearchMode && FindCode(text, listing)) return true;
  // Needed here as well, because FindCode, which also clears the flag, is not called while
  // SearchMode is off.
  Cancelled = false;
  if (!Connection) throw db::DbError(QStringLiteral("The code search is not connected"));
  db::Connection& conn = *Connection;
  const QString key = text.trimmed();
  auto& window = ui::form<frmCodeSearchList>();
  window.Caption = QString::fromLatin1(found->caption);
  window.SearchText = key;
  // Holds this component and its connection by reference, so both must stay alive while the window
  // can still run a search.
  window.Search = [this, &conn, found](const QString& t) { return conn.Execute(found->list(*this, t)); };
  window.ShowModal();
  if (!window.Valid) {
    Cancelled = true;
    return false;
  }
  // The window gives back only a code, so the full row is read again with the exact query, which
  // also brings the columns the list does not show.
  db::Recordset rs = conn.Execute(found->exact(*this, window.ResultCode));
  // The row can vanish between the listing and this read, for example when another user removes
  // it. That counts as leaving without a choice, and the old record stays.
  if (rs.Eof()) {
    Cancelled = true;
    return false;
  }
  found->fill(*this, rs);
  return true;
}
