// The schema version follows the registered tables: a change to a registered table or index that
// does not raise the version would let an updated workstation sign in on a server whose tables
// were never brought up. (No test of this program registers tables of its own.)
#include <gtest/gtest.h>

#include "hospital_db/schema_version.h"

namespace {

TEST(SchemaVersion, TheVersionNumberFollowsTheRegisteredTables) {
  const QString now = hospital_db::SchemaFingerprint();
  EXPECT_EQ(now, QString::fromLatin1(hospital_db::kSchemaFingerprint))
      << "The registered tables or indexes changed since version " << hospital_db::kSchemaVersion
      << ": raise kSchemaVersion in hospital_db/schema_version.h by one and set kSchemaFingerprint to \"" << now.toStdString()
      << "\"";
}

}  // namespace
