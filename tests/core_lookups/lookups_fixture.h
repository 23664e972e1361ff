#pragma once
// The program started on the demo hospital, with the look-ups' globals as a fresh run has them.
#include <QDateTime>

#include "core/globals.h"
#include "core/modGlobals_lookups.h"
#include "core/modMain_lookups.h"
#include "support/app_fixture.h"

namespace testsupport {

class LookupsTest : public AppTest {
 protected:
  void SetUp() override {
    resetLookupGlobals();
    AppTest::SetUp();
  }
  void TearDown() override {
    AppTest::TearDown();
    resetLookupGlobals();
  }
  static void resetLookupGlobals() {
    gOnHand = 0;
    gAccountNum.clear();
    gMarkup = 0;
    gChargeSlipFormat.clear();
    gServerDateTime = QDateTime();
    gRevenueIDCS.clear();
    gRevenueIDPH.clear();
    gIsHolidayToday = false;
    gHolidayName.clear();
    gHolidayGreeting.clear();
  }
  void exec(const QString& sql) const { gConn->Execute(sql); }
};

}  // namespace testsupport
