#pragma once
// Checks a revenue code typed into the "Dept." column of a charge grid and describes it. A code
// that is not an exact match is offered in the pick list frmSearch.
//
//   if (gRevenueCode().ValidateRevenue(cell)) { ... gRevenueCode().RevenueID(), .LocationID() ... }
#include <QString>

class clsRevenueCode {
 public:
  // True when the code, or the one the user picks from the list of codes that start like it,
  // is a revenue code the department may charge; the properties then describe it. False leaves
  // the properties of the last code accepted.
  bool ValidateRevenue(const QString& Code);

  QString RevenueID() const { return m_revenueId; }
  QString Revenue() const { return m_revenue; }
  QString WithItems() const { return m_withItems; }
  bool SearchInventory() const { return m_searchInventory; }
  QString LocationID() const { return m_locationId; }
  QString InventoryCode() const { return m_inventoryCode; }

 private:
  // Fills the properties from the exact match of the code; false when there is none.
  bool loadExact(const QString& code);

  QString m_revenueId, m_revenue, m_withItems, m_locationId, m_inventoryCode;
  bool m_searchInventory = false;
};

// The one instance of the running program, created on first use.
clsRevenueCode& gRevenueCode();
