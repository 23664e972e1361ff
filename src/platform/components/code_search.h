#pragma once
// The code search component: pick lists of codes (towns, civil status, ...) over the component's
// connection. SearchListing takes a text and a listing number; with SearchMode set, a text that
// is exactly one code is taken at once, otherwise the component's window lists the codes that
// match the text and the user chooses one. The chosen record is then read from the listing's
// record object.
//
//   if (gCodeSearch->SearchListing(txtZipCode->text(), 0)) {
//     txtTown->setText(gCodeSearch->AddressRecord.Town + ", " + gCodeSearch->AddressRecord.Province);
//     txtZipCode->setText(gCodeSearch->AddressRecord.ResultCode);
//   }
#include <QString>
#include <optional>

#include "platform/db/connection.h"

// Listing 0: a town, by its zip code.
struct clsAddressRecord {
  QString ResultCode;  // the zip code
  QString Town;
  QString Province;
};

// Listing 13: a civil status, by its code "0" to "5".
struct clsCivilStatusRecord {
  QString ResultCode;
  QString CivilStatus;
};

// Listing 1: a doctor, by his doctor code.
struct clsDoctorRecord {
  QString ResultCode;
  QString LastName;
  QString FirstName;
  QString MiddleName;
};

// Listing 16: a dosage, by its code; Frequency is the quantity it takes for a day.
struct clsDosageRecord {
  QString ResultCode;
  QString Dosage;
  QString Frequency;
};

// The rates of an item per patient: out-patients, and in-patients by the rate class of their room.
struct clsItemRates {
  double Outpatient = 0;
  double RateA = 0, RateB = 0, RateC = 0, RateD = 0, RateE = 0, RateF = 0, RateG = 0, RateH = 0, RateI = 0;
  // The class letters "A" to "I", upper case.
  static bool IsRateClass(const QString& letter);
  // The rate of a class letter "A" to "I"; nullopt for any other letter.
  std::optional<double> rateOfClass(const QString& letter) const;
};

// Listing 21: an equipment ("EQ") or oxygen ("OX") item of the section in OtherSectionID.
struct clsOtherRevenueRecord : clsItemRates {
  QString ResultCode;
  QString OtherRevenue;
};

// Listing 25: an examination of the department in OtherSectionID.
struct clsKVDExamRecord : clsItemRates {
  QString ResultCode;
  QString KVDExam;
  // "N": the price may be edited; anything else is a fixed rate. A listing-21 search sets it to
  // the equipment or oxygen item's own flag, so a line never takes the flag of another item;
  // the record's other fields still describe the last exam chosen.
  QString Fixrate;
};

class clsCodeSearch {
 public:
  virtual ~clsCodeSearch() = default;

  static constexpr int kAddressListing = 0;
  static constexpr int kCivilStatusListing = 13;
  static constexpr int kDoctorListing = 1;
  static constexpr int kDosageListing = 16;
  static constexpr int kOtherRevenueListing = 21;
  static constexpr int kExamListing = 25;

  QString MTS_Server;
  QString CompanyName;
  // A text that is exactly one code is taken without the window.
  bool SearchMode = false;
  QString OtherSectionID;
  db::ConnectionPtr Connection;
  void Initialize_Classes() {}

  // True when a record was found or chosen; it then fills the listing's record. False when the
  // user left the window without a choice (Cancelled is then True). Throws for a listing the
  // component does not have.
  virtual bool SearchListing(const QString& text, int listing);
  // Only the record of exactly this code, never the window: True when there is one, and the
  // listing's record is filled.
  bool FindCode(const QString& code, int listing);
  bool Cancelled = false;

  clsAddressRecord AddressRecord;
  clsCivilStatusRecord CivilStatusRecord;
  clsDoctorRecord DoctorRecord;
  clsDosageRecord DosageRecord;
  clsOtherRevenueRecord OtherRevenueRecord;
  clsKVDExamRecord KVDExamRecord;
};
