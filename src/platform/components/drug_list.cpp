#include "platform/components/drug_list.h"

std::shared_ptr<clsDrugList> gDrugList;
bool gByGeneric = false;

bool& clsDrugList::SimulateConnectFailure() {
  static bool fail = false;
  return fail;
}

bool clsDrugList::InitConnection(const db::ConnectionPtr& conn) {
  conn_ = SimulateConnectFailure() ? nullptr : conn;
  return conn_ != nullptr;
}

QString clsDrugList::ShowList(const QString& search, const QVariant& option, const QVariant& location) {
  (void)search;
  (void)option;
  (void)location;
  return QString();
}
