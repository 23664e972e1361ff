#pragma once
// What a test lets the workstation role do beyond what the set-up (`kavdell --init-server`) grants,
// on a table of the test's own that the set-up's list does not name. Nothing on a file.
#include <QString>

#include "platform/db/connection.h"
#include "platform/db/registry.h"

namespace testsupport {

// Lets the workstation role do `privileges` ("SELECT, INSERT") on a table the test made itself as
// the owner after the set-up, which granted only on the tables there were.
void GrantWorkstation(db::Connection& conn, const QString& privileges, const QString& database, const QString& table);

// For a test's own registered table: what the workstation role may do on it beyond the reading and
// adding the set-up allows on every table, granted on the server's template as its set-up's last
// step. Through KAVDELL_TEST_GRANT, beside the table's KAVDELL_SCHEMA.
struct TestTableGrant {
  TestTableGrant(const char* database, const char* table, const char* privileges);
};
#define KAVDELL_TEST_GRANT(database, table, privileges) \
  static const ::testsupport::TestTableGrant KAVDELL_UNIQUE(kavdell_test_grant_)(database, table, privileges)

}  // namespace testsupport
