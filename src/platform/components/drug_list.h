#pragma once
// The drug and supply pick-list component. The main window creates it as it loads: the by-generic
// list when PATIENT_DATA..tbHospitalInfo.ByGeneric is set, the list by brand otherwise.
#include <QString>
#include <QVariant>
#include <memory>

#include "platform/db/connection.h"

class clsDrugList {
 public:
  virtual ~clsDrugList() = default;

  // Keeps the connection the lists read from; false when there is none.
  bool InitConnection(const db::ConnectionPtr& conn);
  // Tests: InitConnection fails while this is set.
  static bool& SimulateConnectFailure();
  bool Connected() const { return conn_ != nullptr; }

  // The caption of the next list shown.
  QString ListTitle;
  // Medicines (true) or central-supply items (false).
  bool DrugsORCSR = false;
  // Whether the list searches by generic name.
  bool generic = false;

  // Lets the user pick an item from the stock of `location` whose name (generic name with
  // `generic` set) starts with `search`; returns the item code chosen, "" when none was. The list
  // shows every item the location stocks, out of stock and inactive ones too: the caller refuses
  // those with its own message. DrugsORCSR does not narrow it, the location's stock being one
  // kind already (pharmacy or central supply). Throws when not connected.
  virtual QString ShowList(const QString& search, const QVariant& option = QVariant(),
                           const QVariant& location = QVariant());

 protected:
  db::ConnectionPtr conn_;
};

// Tessolm.clsListdrugs: the list by item name.
class clsListdrugs : public clsDrugList {};

// Haverly.clsListGeneric: the list by generic name.
class clsListGeneric : public clsDrugList {
 public:
  clsListGeneric() { generic = true; }
};

// The one pick-list component, made by the main window when it loads and released when it unloads.
extern std::shared_ptr<clsDrugList> gDrugList;
// PATIENT_DATA..tbHospitalInfo.ByGeneric as the main window read it.
extern bool gByGeneric;
