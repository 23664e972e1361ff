#pragma once
// The registration of a new walk-in (cash) patient, shared by the walk-in windows: a number
// drawn from the hospital's walk-in series that no walk-in patient holds yet, and the patient
// written by a registration procedure, in one transaction.
#include <QDate>
#include <QString>
#include <exception>

class QLineEdit;
class QWidget;
namespace db {
class Connection;
}

namespace walkin {

// What the window collected, as the registration procedure takes it.
struct Entry {
  QString lastName, firstName, middleName;
  QString house, barangay, townCode;
  QString sex;          // "M" or "F"
  QString birthDate;    // short-date text, "" when none
  QString civilStatus;  // "0" to "5"
  QString age;
};

// The statement texts of one window.
struct Statements {
  QString series;      // the series row, opened for update
  QString existence;   // the patient's row by number, the number as %1
  QString procedure;   // the registration procedure
};

// The number that follows `lastopd` and its numeric part: the prefix character (blanks trimmed)
// and the number the rest starts with, plus one, without leading zeros ("W0012" gives "W13").
struct Number {
  QString hospNum;
  QString numericPart;
};
Number Following(const QString& lastopd);

// Draws the next number that no walk-in patient holds. Every number found in use is skipped for
// good: the series row is written on each pass. Runs on `conn`, inside the caller's transaction.
QString NextNumber(db::Connection& conn, const QString& seriesQuery);

// Registers the patient under a new number in one transaction and returns the number; on any
// failure rolls everything back (the series too) and throws. `drawn` gets the number as soon as it
// is drawn: a registration whose outcome is unknown names it once the server says it was made.
QString Register(db::Connection& conn, const Entry& entry, const Statements& texts, QString* drawn = nullptr);
// What a registration that may have been made is looked up by: the patient's name and the time.
QString RegistrationText(const Entry& entry);

// What a failed registration tells the user: "Data Not Successfully Saved!", with the reason when
// another workstation held the database too long.
QString FailureText(const std::exception& error);
// Tells the user the failed save (FailureText), or one that may have been made, naming `what`, and
// once it turns out made, the hospital number `drawn`.
void TellFailure(const std::exception& error, const QString& what, int style, const QString& drawn = QString());

// True when both the last and the first name are given; otherwise tells the user and returns false.
bool HasNames(const QString& lastName, const QString& firstName);

// The birth date (as sent, "MM/dd/yyyy") and the age box of a walk-in window, checked before
// anything is written: a birth date after today, before kEarliestBirth or no date at all, and an
// age that is no whole number of years up to kOldestAge, are refused with a message and their box
// takes the focus. Either may be left empty: the windows require neither.
inline const QDate kEarliestBirth{1900, 1, 1};
constexpr int kOldestAge = 150;
bool BirthAndAgeAccepted(const QString& birthDate, QWidget* birthBox, QLineEdit* ageBox);

}  // namespace walkin
