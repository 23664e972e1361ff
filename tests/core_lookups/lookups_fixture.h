#pragma once
// The program started on the demo hospital, with the look-ups' globals as a fresh run has them.
#include <QDateTime>

#include "core/globals.h"
#include "core/modGlobals_lookups.h"
#include "core/modMain_lookups.h"
#include "support/app_fixture.h"
#include "support/test_database.h"

namespace testsupport {

class LookupsTest : public AppTest {
 protected:
  void SetUp() override {
    ResetGlobals();
    AppTest::SetUp();
  }
  // rows a test arranges are the owner's to write on a server
  void exec(const QString& sql) const { testsupport::OwnerConnection(*gConn)->Execute(sql); }
};

}  // namespace testsupport
