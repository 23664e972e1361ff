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

class clsCodeSearch {
 public:
  virtual ~clsCodeSearch() = default;

  static constexpr int kAddressListing = 0;
  static constexpr int kCivilStatusListing = 13;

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
  bool Cancelled = false;

  clsAddressRecord AddressRecord;
  clsCivilStatusRecord CivilStatusRecord;
};
