#pragma once
// A patient's deposit fund (CDF) against the bill of one visit: the hospital bill sorted from the
// billing system's transaction list, the fund's total, what has been used of it, its balance and
// the net bill after it. Amounts are summed exactly (money), whatever the number of rows.
#include <QString>
#include <QVariant>
#include <array>

#include "platform/db/recordset.h"
#include "platform/db/values.h"

namespace modCDF {

// Leading and trailing blanks removed, then upper case.
QString Trim_Upper(const QString& text);

// The 26 running totals the transactions are sorted into: 17 charge buckets, 9 credit buckets.
enum Bucket {
  ChargeX1, ChargeX2, ChargeX3, ChargeX4, ChargeX5, ChargeX6, ChargeX7, ChargeX8, ChargeX9,
  ChargeY1, ChargeY2, ChargeY3, ChargeY4, ChargeY5, ChargeY6, ChargeOther, ChargeMD,
  CreditZ1, CreditZ2, CreditZ3, CreditZ4, CreditZ5, CreditZ6, CreditZ7, CreditZ8, CreditCP,
  BucketCount,
  NoBucket = -1
};

// The bucket of one transaction row from its columns (each normalised with Trim_Upper);
// NoBucket for revenue code "SS" with an item code other than SS1 to SS4.
Bucket BucketOf(const QString& RevenueID, const QString& LocationID, const QVariant& hemorequest, const QString& ItemID,
                const QString& DrCr, const QString& LGRP);

struct Buckets {
  std::array<db::Currency, BucketCount> total{};
  double operator[](Bucket b) const { return total[size_t(b)].toDouble(); }
  db::Currency Gross() const;    // the charge buckets
  db::Currency Credits() const;  // the credit buckets
};
// Sorts every row of a transaction list (columns RevenueID, Amount, LocationID, hemorequest,
// ItemID, DrCr, LGRP; an empty Amount counts 0).
Buckets Sort_Transactions(db::Recordset rows);

struct Figures {
  double HospBill = 0;
  double TotalCDF = 0;
  double PaidCDF = 0;
  double CDFBalance = 0;
  double NetHospBill = 0;
  bool HasFund = false;  // the fund holds at least one transaction
};
// The five figures of the visit (IdNum: an admission number, or a visit number ending in "B")
// of the patient HospNum. A missing utilized amount counts 0.
Figures Compute_PatientCDF(const QString& IdNum, const QString& HospNum);

// Computes the figures and hands them to frmCdfViewing (not shown). True when the patient has a
// fund whose balance is not zero, so the caller offers the viewer.
bool Get_PatientCDF(const QString& IdNum, const QString& HospNum);

}  // namespace modCDF
