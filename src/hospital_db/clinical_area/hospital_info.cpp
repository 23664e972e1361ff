// The department's settings row: switches of pricing, validation and notices.
#include "platform/db/connection.h"
#include "platform/db/registry.h"

// Declares a table of department-wide switches, with one percentage-like column among the bits,
// and seeds it with a single row of starting values. The row has no department or workstation
// column, so its settings apply as a whole. Every column is declared without NOT NULL, so a row
// inserted with a shorter column list leaves the omitted switches NULL rather than 0.
KAVDELL_SCHEMA(R"(CREATE TABLE Clinical_Area..tbHospitalInfo (
    IsMarkup bit, IsCorvida bit, IsAllowValidate bit, IsAllowBonzi bit, IsAllowCashBasis bit, IsAllowMarkup bit,
    HolidayRate float, IsHolidayRate bit, IsInterNationalRate bit, IsAllowChargeCashBasis bit, isAllowERRate bit,
    isAllowICURate bit, isAllowHMORate bit, AllowZeroOnHand bit, IsAllowAssessmentRateG bit,
    AllowHMOSocializedPricing bit, IsAllowHMOPriceToAllPatients bit, IsCommunicationButtonEnable bit,
    IsAllowPTResultEntryNew bit, IsAllowPostToCash bit, ActivatePNF bit, isForBIR bit,
    AllowHospitalASocializedPricing bit, AllowUnrestrictedValidation bit))");

namespace {
void seed(db::Connection& conn) {
  // Values pair with the named columns by position, so a new switch needs its name and value at
  // the same place in both lists: the seventh value, 30, goes to HolidayRate and the 1 after it to
  // IsHolidayRate.
  conn.Execute("INSERT INTO Clinical_Area..tbHospitalInfo (IsMarkup, IsCorvida, IsAllowValidate, IsAllowBonzi, "
               "IsAllowCashBasis, IsAllowMarkup, HolidayRate, IsHolidayRate, IsInterNationalRate, IsAllowChargeCashBasis, "
               "isAllowERRate, isAllowICURate, isAllowHMORate, AllowZeroOnHand, IsAllowAssessmentRateG, "
               "AllowHMOSocializedPricing, IsAllowHMOPriceToAllPatients, IsCommunicationButtonEnable, "
               "IsAllowPTResultEntryNew, IsAllowPostToCash, ActivatePNF, isForBIR, AllowHospitalASocializedPricing, "
               "AllowUnrestrictedValidation) VALUES (1, 0, 0, 1, 1, 1, 30, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0)");
}
KAVDELL_SEED(1, "department settings", seed);
}  // namespace
