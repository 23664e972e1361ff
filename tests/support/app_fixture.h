#pragma once
// The program started on a fresh demo database, as a user would find it: the demo rows of every
// seed, a user signed in through the sign-in dialog (ADMIN unless told otherwise), the settings
// read, the login row open and the main window shown (offscreen).
//
//   class MyFormTest : public testsupport::AppTest {};
//   TEST_F(MyFormTest, ...) { ... gConn->Execute(...) ... }
//
// A test that needs another site or setting changes the settings row and calls restart(), or
// sets the global it reads (gClientName = "ZANOK") before showing its form.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "platform/db/connection.h"
#include "support/test_database.h"

namespace testsupport {

struct DemoUser {
  const char* userId;
  const char* password;
  const char* employeeCode;
};
inline constexpr DemoUser kAdmin{"ADMIN", "admin", "1001"};
inline constexpr DemoUser kTherapist{"THERAPIST", "therapist", "1002"};
inline constexpr DemoUser kClerk{"CLERK", "clerk", "1003"};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the program's start-up, answering the sign-in dialog as `user`; true when the main
  // window came up.
  bool start(const DemoUser& user = kAdmin);
  // Ends the running program's state (globals, forms) and starts again on the same database.
  bool restart(const DemoUser& user = kAdmin);
  // Answers the next sign-in dialog (start-up's or the lock screen's) with these credentials;
  // an empty user ID cancels the dialog.
  static void expectSignIn(const QString& userId, const QString& password);

  // The database's file, or its server URI when the run is on a server.
  QString databasePath() const;
  db::ConnectionPtr openSecondConnection() const;
  // Puts a new copy of the demo database in place of the test's database, and sign-in opens it
  // from then on. No connection to the old one may still be open.
  void freshDemoDatabase();
  // The first column of the first row on gConn, or an invalid QVariant when there is no row.
  QVariant scalar(const QString& sql) const;

  // Set false before SetUp (in the test class constructor) to get the database without a
  // started program.
  bool startOnSetUp = true;
  // Set before SetUp to run on this existing database (a file or a server URI) instead of a new
  // demo database: a workstation of several on one database.
  QString sharedDatabase;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<TestDatabase> database_;
};

}  // namespace testsupport
