#pragma once
// The drug master component: looks medicines and supplies up and posts stock-card movements.
// The main window connects it (InitConnect) with the login component's connection; its
// statements run on that connection, so a movement posted inside a save joins the save's
// transaction.
//
//   if (gDrug->Drug->SearchDrug("10001", "20")) ... gDrug->Drug->DrugName, ->Invent.SellingPriceIn
//   gDrug->Drug->AppendStockCard(values)   // 22 positional values, see below
#include <QString>
#include <QVariant>
#include <array>
#include <memory>

#include "platform/db/connection.h"

// The stock figures of the item found, at the location searched.
struct clsInvent {
  double stockOnHand = 0;
  double SellingPriceIn = 0;
  QString SellingPriceOut;  // decimal text, as the component gives it
};

// The generic-item look-up.
class clsGenericDrug {
 public:
  // True when the code is a generic item; GenericName and ClassificationName then describe it.
  bool Search(const QString& code, const QVariant& location = QVariant());
  QString GenericName;
  QString ClassificationName;

 private:
  friend class clsDrug;
  db::ConnectionPtr conn_;
};

// A stock-card movement as the component receives it: 22 positional values, each a text or a
// number; an invalid QVariant is a value not passed, which takes the component's default.
//   1 HospNum  2 IdNum  3 ItemID  4 date "MM/dd/yyyy HH:mm"  5 reference (slip) number
//   6 Quantity (negative reverses)  7 unit cost  8 Amount  9 user  10 dosage  11 remarks
//   12 LocationID  13 doctor  14 RoomID  15 discount  16 revenue code  17 stock-card revenue code
//   18 request number  19 lot number  20 expiry date  21 generic flag  22 kind ("O" issue)
using StockCardValues = std::array<QVariant, 22>;

class clsDrugItem {
 public:
  virtual ~clsDrugItem() = default;

  // Finds the item; with a location, its stock and prices there. The admission number passed
  // with socialized pricing is accepted; prices do not depend on it. False when the code is not
  // in the item master (the members below then keep the last item found).
  virtual bool SearchDrug(const QString& code, const QVariant& location = QVariant(), const QVariant& unused = QVariant(),
                          const QVariant& idNum = QVariant());
  QString DrugCode;
  QString DrugName;
  bool Status = false;  // True for an inactive item
  clsInvent Invent;
  clsGenericDrug generic;

  // Writes the movement to the stock card and takes its quantity off (a negative quantity puts
  // it back on) the item's stock at the location. Throws when the connection is missing or a
  // statement fails, so the caller's transaction can roll back: inside one, the caller's rollback
  // is what undoes the part of the movement already written.
  virtual bool AppendStockCard(const StockCardValues& values);

 protected:
  friend class clsDrug;
  db::ConnectionPtr conn_;
};

class clsDrug {
 public:
  clsDrug() : Drug(std::make_shared<clsDrugItem>()) {}
  virtual ~clsDrug() = default;

  // Keeps the connection every look-up and posting runs on; false when there is none.
  bool InitConnect(const db::ConnectionPtr& conn);
  db::ConnectionPtr connection() const { return conn_; }

  // The Drug sub-object (tests may put a recording one in its place).
  std::shared_ptr<clsDrugItem> Drug;

 private:
  db::ConnectionPtr conn_;
};
