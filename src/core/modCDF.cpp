/*
 * Works out how a patient's deposit fund stands against one visit's bill and hands the figures to
 * a viewing form. Get_PatientCDF calls Compute_PatientCDF, which runs the billing list through
 * Sort_Transactions, where BucketOf picks a running total for each row from its codes. The charge
 * and credit totals give the hospital bill, and further queries supply the fund's total and the
 * amount used. Sums stay in db::Currency until the figures are filled in as doubles.
 */
#include "core/modCDF.h"

#include "core/frmCdfViewing.h"
#include "core/globals.h"
#include "platform/db/quote.h"
#include "platform/db/statement.h"

namespace modCDF {

QString Trim_Upper(const QString& text) { return text.trimmed().toUpper(); }

namespace {

bool in(const QString& value, std::initializer_list<const char*> codes) {
  for (const char* c : codes)
    if (value == QLatin1String(c)) return true;
  return false;
}

// Credit buckets of the senior-citizen and similar discounts, by item code.
Bucket discountOf(const QString& item) {
  if (item == QLatin1String("SS1")) return CreditZ1;
  if (item == QLatin1String("SS2")) return CreditZ2;
  if (item == QLatin1String("SS3")) return CreditZ3;
  if (item == QLatin1String("SS4")) return CreditZ4;
  // BucketOf reads this answer in two ways: under revenue code SS the row is dropped, under an
  // unlisted revenue code the search goes on with DrCr and LGRP.
  return NoBucket;
}

Bucket pharmacyLocation(const QString& location) {
  if (location == QLatin1String("114")) return ChargeOther;
  if (in(location, {"93", "109", "110"})) return ChargeX8;
  if (location == QLatin1String("113")) return ChargeY5;
  if (location == QLatin1String("103")) return ChargeX4;
  return ChargeX2;
}

// Asked only when hemorequest is not one, as that flag outranks the location. Location 36 gives
// ChargeX4; an empty or unlisted one gives ChargeX3.
Bucket supplyLocation(const QString& location) {
  if (location == QLatin1String("22")) return ChargeOther;
  if (in(location, {"100", "36"})) return ChargeX4;
  if (in(location, {"30", "26", "43"})) return ChargeX8;
  if (location == QLatin1String("41")) return ChargeX7;
  if (location == QLatin1String("31")) return ChargeY5;
  return ChargeX3;
}

// The flag may arrive as text or as a number. Text such as "1.0" counts as one, and text that is
// no number counts as not set.
bool isOne(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return false;
  if (v.typeId() == QMetaType::QString) {
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok && d == 1;
  }
  return db::Number(v) == 1;
}

QString textOf(const db::Recordset& rs, const char* column) {
  return rs.HasField(QLatin1String(column)) ? Trim_Upper(rs[QLatin1String(column)].Text()) : QString();
}

db::Connection& connection() { return CurrentUserConnection(); }

}  // namespace

Bucket BucketOf(const QString& RevenueID, const QString& LocationID, const QVariant& hemorequest, const QString& ItemID,
                const QString& DrCr, const QString& LGRP) {
  const QString r = Trim_Upper(RevenueID);
  const QString location = Trim_Upper(LocationID);
  const QString item = Trim_Upper(ItemID);
  // The first match wins, and a listed revenue code settles the row without DrCr or LGRP.
  // RevenueID PH with ItemID SS2 is a pharmacy charge; an unlisted RevenueID with the same item
  // lands in CreditZ2.
  if (r == QLatin1String("CP")) return CreditCP;
  if (in(r, {"X1", "RA"})) return ChargeX1;
  if (in(r, {"X2", "PH", "PC"})) return pharmacyLocation(location);
  if (in(r, {"X3", "CS", "CC", "NS"})) return isOne(hemorequest) ? ChargeX7 : supplyLocation(location);
  if (in(r, {"X4", "OR", "OS", "RM"})) return ChargeX4;
  if (r == QLatin1String("X5")) return ChargeX5;
  if (r == QLatin1String("X6")) return ChargeX6;
  if (in(r, {"X7", "DI", "KS"})) return ChargeX7;
  if (in(r, {"X8", "XR", "US", "CT"})) return ChargeX8;
  if (in(r, {"X9", "NU"})) return ChargeX9;
  if (in(r, {"Y1", "LB"})) return ChargeY1;
  if (in(r, {"Y2", "PT"})) return ChargeY2;
  if (in(r, {"Y3", "NE"})) return ChargeY3;
  if (in(r, {"Y4", "EL", "HS"})) return ChargeY4;
  if (in(r, {"Y5", "PA"})) return ChargeY5;
  if (in(r, {"Y6", "PN"})) return ChargeY6;
  if (r == QLatin1String("SS")) return discountOf(item);
  if (r == QLatin1String("Z1")) return CreditZ1;
  if (r == QLatin1String("Z2")) return CreditZ2;
  if (r == QLatin1String("Z3")) return CreditZ3;
  if (r == QLatin1String("Z4")) return CreditZ4;
  if (in(r, {"Z5", "PY"})) return CreditZ5;
  if (in(r, {"Z6", "CD"})) return CreditZ6;
  if (in(r, {"Z7", "PP"})) return CreditZ7;
  if (in(r, {"Z8", "QF"})) return CreditZ8;
  if (r == QLatin1String("MD")) return ChargeMD;
  // From here on the revenue code is unlisted and the order of the tests decides: a row with DrCr
  // P and LGRP D becomes ChargeMD, not CreditZ6.
  if (const Bucket d = discountOf(item); d != NoBucket) return d;
  if (Trim_Upper(DrCr) == QLatin1String("P")) return ChargeMD;
  if (Trim_Upper(LGRP) == QLatin1String("D")) return CreditZ6;
  return ChargeOther;
}

// Relies on the order of the Bucket enum: a new charge bucket placed outside ChargeX1 to ChargeMD
// would be missing from the bill.
db::Currency Buckets::Gross() const {
  db::Currency sum;
  for (int b = ChargeX1; b <= ChargeMD; ++b) sum += total[size_t(b)];
  return sum;
}

db::Currency Buckets::Credits() const {
  db::Currency sum;
  for (int b = CreditZ1; b <= CreditCP; ++b) sum += total[size_t(b)];
  return sum;
}

Buckets Sort_Transactions(db::Recordset rows) {
  Buckets buckets;
  if (!rows.IsOpen()) return buckets;
  for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
    const QVariant hemo = rows.HasField(QStringLiteral("hemorequest")) ? rows[QStringLiteral("hemorequest")].Value() : QVariant();
    const Bucket b = BucketOf(textOf(rows, "RevenueID"), textOf(rows, "LocationID"), hemo, textOf(rows, "ItemID"),
                              textOf(rows, "DrCr"), textOf(rows, "LGRP"));
    // NoBucket is -1 and would turn into a huge index in the next step, so the row is left out and
    // its amount counts nowhere.
    if (b == NoBucket) continue;
    buckets.total[size_t(b)] += db::Currency::fromVariant(rows[QStringLiteral("Amount")].Value());
  }
  return buckets;
}

Figures Compute_PatientCDF(const QString& IdNum, const QString& HospNum) {
  db::Connection& conn = connection();
  // The form of IdNum picks the procedure: 12345 goes in as the first argument of one, 12345B as
  // the second argument of the consolidated one.
  bool numeric = false;
  IdNum.trimmed().toDouble(&numeric);
  const QString list = numeric ? db::Sql(QStringLiteral("billing..sp_billing_search_for_patient_transactions_Kidney %1, ''"),
        IdNum)
                               : db::Sql(QStringLiteral("billing..sp_billing_search_for_patient_transactions_Kidney_Consolidated '', %1"),
        IdNum);
  Buckets buckets = Sort_Transactions(conn.Execute(list));

  // The size of the credits comes off, whatever sign the billing system gives them.
  db::Currency credits = buckets.Credits();
  // Gross 2000 with credits of -500 or 500 gives 1500 either way. Only the sum's sign is turned,
  // so credits of mixed sign offset each other first.
  if (credits < db::Currency()) credits = db::Currency() - credits;
  // Fixed before the utilized amount is added to the CreditCP total below, so that addition does
  // not change the bill.
  const db::Currency hospBill = buckets.Gross() - credits;

  Figures f;
  db::Currency totalCdf;
  db::Recordset fund = conn.Execute(db::Sql(QStringLiteral("Select * from Billing..tbTibraCDFTransaction where hospnum = %1"),
        HospNum));
  if (fund.RecordCount() == 1) {
    totalCdf = db::Currency::fromVariant(fund[QStringLiteral("Amount")].Value());
  } else if (fund.RecordCount() > 1) {
    db::Recordset sum = conn.Execute(db::Sql(QStringLiteral("Select sum(amount) as amount from Billing..tbTibraCDFTransaction where hospnum = %1"),
        HospNum));
    totalCdf = db::Currency::fromVariant(sum[QStringLiteral("Amount")].Value());
  }
  f.HasFund = fund.RecordCount() > 0;

  db::Recordset used = conn.Execute(db::Sql(QStringLiteral("Billing..sp_Tibra_Get_UtilizedCDF %1"),
        HospNum));
  const db::Currency utilized = (used.IsOpen() && !used.Eof()) ? db::Currency::fromVariant(used[QStringLiteral("Amount")].Value())
                                                                : db::Currency();
  db::Currency& paid = buckets.total[size_t(CreditCP)];
  // paid refers to the CreditCP total itself, and the utilized amount enlarges it in its own
  // direction: 300 used turns 200 into 500 and -200 into -500.
  if (utilized > db::Currency()) paid = paid < db::Currency() ? paid - utilized : paid + utilized;

  f.HospBill = hospBill.toDouble();
  f.TotalCDF = totalCdf.toDouble();
  f.PaidCDF = paid.toDouble();
  f.CDFBalance = (totalCdf - paid).toDouble();
  f.NetHospBill = (hospBill - totalCdf - paid).toDouble();
  return f;
}

bool Get_PatientCDF(const QString& IdNum, const QString& HospNum) {
  const Figures f = Compute_PatientCDF(IdNum, HospNum);
  frmCdfViewing& viewer = ui::form<frmCdfViewing>();
  viewer.setHospBill(f.HospBill);
  viewer.setTotalCDF(f.TotalCDF);
  viewer.setPaidCDF(f.PaidCDF);
  viewer.setCDFBalance(f.CDFBalance);
  viewer.setNetHospBill(f.NetHospBill);
  // The form has its figures even when this is False. A negative balance also gives True.
  return f.HasFund && f.CDFBalance != 0;
}

}  // namespace modCDF
