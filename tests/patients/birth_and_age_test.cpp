// A walk-in's birth date and age, in each window that writes them: a birth date after today or no
// date at all, and an age that is no whole number of years, are refused with a message and nothing
// is written; an empty one passes, as the windows require neither.
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>

#include "patients/frmAddWalkIn.h"
#include "patients/frmPatients.h"
#include "patients/frmWalkInUpdate.h"
#include "patients_fixture.h"
#include "platform/clock.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/msgbox.h"
#include "support/case_table.h"

namespace {

const char* const kBirthRefused = "The birth date must be a date from 01/01/1900 to today.";
const char* const kAgeRefused = "The age must be a whole number of years from 0 to 150.";

struct Case {
  const char* name;
  const char* birth;    // as the window sends it, "MM/dd/yyyy"; "" none
  const char* age;
  const char* refusal;  // nullptr: saved
};

// Today is 03/10/2026.
const Case kCases[] = {
    {"FarFuture", "12/31/9999", "", kBirthRefused},
    {"Tomorrow", "03/11/2026", "0", kBirthRefused},
    {"Today", "03/10/2026", "0", nullptr},
    {"EarliestPicked", "01/02/1900", "126", nullptr},
    {"TheEarliestTheRefusalAdmits", "01/01/1900", "126", nullptr},
    {"NeitherGiven", "", "", nullptr},
    {"NegativeAge", "", "-5", kAgeRefused},
    {"APlaceholderForAnAge", "", "%1", kAgeRefused},
    {"AgeInWords", "05/01/2020", "5 YR", kAgeRefused},
    {"FractionOfAYear", "", "4.5", kAgeRefused},
    {"OlderThanAnyone", "", "151", kAgeRefused},
    {"Oldest", "", "150", nullptr},
    {"AgeAfterABlank", "", " 40", nullptr},
    {"BothWrongTheBirthDateFirst", "12/31/9999", "-5", kBirthRefused},
};

// One window that writes a walk-in's birth date and age: fills them (the names too where a save
// needs them), saves, and tells what the walk-in file then holds for the patient ("" no row).
struct Window {
  const char* kind;
  std::function<void(const Case&)> fillAndSave;
  const char* hospNum;  // the patient written
};

// The walk-in windows on 03/10/2026, their openers standing in.
template <class Param>
class WalkInWindowsTest : public ptest::PatientsTest, public ::testing::WithParamInterface<Param> {
 protected:
  void SetUp() override {
    PatientsTest::SetUp();
    clk::setWorkstationNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    ptest::useStandIn<ptest::OutRequestStandIn>();
    ptest::useStandIn<ptest::PatientListStandIn>();
  }
};

// The registration window opened, the names a save needs typed.
frmAddWalkIn& namedRegistration() {
  auto& f = ui::form<frmAddWalkIn>();
  f.Load();
  f.txtLastName->setText("BIRTH");
  f.txtFirstName->setText("CHECK");
  return f;
}

// The walk-in file update with W1001 found and opened for editing.
frmWalkInUpdate& editingW1001() {
  auto& f = ui::form<frmWalkInUpdate>();
  f.Load();
  f.cmbSearchBy->setCurrentIndex(1);
  f.txtSearch->setText("W1001");
  QTest::keyClick(f.txtSearch, Qt::Key_Return);
  f.cmdEdit->click();
  return f;
}

class BirthAndAge : public WalkInWindowsTest<std::tuple<const Window*, const Case*>> {
 protected:
  QString row(const QString& hospNum) const {
    const QString sql = QStringLiteral("SELECT %1 FROM PATIENT_DATA..tbCashPatient WHERE HospNum = '%2'");
    if (scalar(sql.arg("count(*)", hospNum)).toInt() == 0) return QString();
    const QVariant born = scalar(sql.arg("BirthDate", hospNum));
    return (born.isNull() ? QString() : born.toDateTime().date().toString("MM/dd/yyyy")) + "|" + scalar(sql.arg("Age", hospNum)).toString();
  }
};

QDate dateOf(const char* text) { return QDate::fromString(QString::fromLatin1(text), "MM/dd/yyyy"); }

const Window kRegistration{"Registration",
                           [](const Case& c) {
                             auto& f = namedRegistration();
                             if (*c.birth) f.mskBdate->setDate(dateOf(c.birth));
                             f.txtAge->setText(c.age);
                             f.cmdSave->click();
                             if (c.refusal) {
                               EXPECT_TRUE(f.IsLoaded());
                               ui::script().expectMsgBox("Are you sure you want to exit?", "Message", ui::vbYes);
                               f.close();
                             }
                           },
                           "W1004"};

const Window kOlderRegistration{"OlderRegistration",
                                [](const Case& c) {
                                  auto& f = ui::form<frmPatients>();
                                  f.Load();
                                  f.txtLastName->setText("BIRTH");
                                  f.txtFirstName->setText("CHECK");
                                  QTest::keyClicks(f.mskBdate, QString::fromLatin1(c.birth).remove('/'));
                                  f.txtAge->setText(c.age);
                                  f.cmdSave->click();
                                  if (!c.refusal) ui::form<ptest::OutRequestStandIn>().Unload();
                                  else ui::script().expectMsgBox("Are you sure you want to exit?", "Message", ui::vbYes, ui::vbYesNo | ui::vbQuestion);
                                  f.Unload();
                                },
                                "W1004"};

const Window kFileUpdate{"FileUpdate",
                         [](const Case& c) {
                           auto& f = editingW1001();
                           ASSERT_EQ(f.txtHospNum->text(), "W1001");
                           f.SetBirthDate(*c.birth ? dateOf(c.birth) : QDate());
                           f.txtAge->setText(c.age);
                           if (!c.refusal)
                             ui::script().expectMsgBox("Patient's information has been updated.", ui::AppTitle(), ui::vbOK, ui::vbInformation);
                           f.cmdSave->click();
                           EXPECT_EQ(f.ssWalkIn->currentIndex(), c.refusal ? 1 : 0);
                           f.Unload();
                         },
                         "W1001"};

TEST_P(BirthAndAge, RefusedWithAMessageAndNothingWritten) {
  const auto& [window, c] = this->GetParam();
  const QString before = row(window->hospNum);
  if (c->refusal) ui::script().expectMsgBox(c->refusal, "Warning", ui::vbOK, ui::vbExclamation);
  window->fillAndSave(*c);
  EXPECT_EQ(row(window->hospNum), c->refusal ? before : QString::fromLatin1(c->birth) + "|" + c->age);
  EXPECT_EQ(gConn->TransactionLevel(), 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, BirthAndAge,
                         ::testing::Combine(::testing::Values(&kRegistration, &kOlderRegistration, &kFileUpdate), testsupport::EachCase(kCases)),
                         [](const auto& info) { return std::string(std::get<0>(info.param)->kind) + "_" + std::get<1>(info.param)->name; });

// A birth date typed into the empty date box of the two windows that have one, as users type
// dates: with or without the slashes, a month or day of one digit. It is the date stored.
struct TypedCase {
  const char* name;
  const char* keys;
  const char* stored;  // "MM/dd/yyyy"
};
const TypedCase kTyped[] = {
    {"Digits", "03151985", "03/15/1985"},
    {"WithSlashes", "03/15/1985", "03/15/1985"},
    {"OneDigitMonth", "3/15/1985", "03/15/1985"},
    {"OneDigitDay", "12/5/1985", "12/05/1985"},
    {"OneDigitMonthAndDay", "1/2/1950", "01/02/1950"},
    {"TheEarliest", "01011900", "01/01/1900"},
    {"LeapDay", "02/29/2000", "02/29/2000"},
};

struct DateWindow {
  const char* kind;
  // Opens the window with the box empty and the focus in it; after the keys, saves.
  std::function<QDateEdit*()> open;
  std::function<void()> save;
  const char* hospNum;
};

const DateWindow kTypedRegistration{"Registration",
                                    [] {
                                      auto& f = namedRegistration();
                                      f.mskBdate->setFocus();
                                      return f.mskBdate;
                                    },
                                    [] { ui::form<frmAddWalkIn>().cmdSave->click(); }, "W1004"};

const DateWindow kTypedFileUpdate{"FileUpdate",
                                  [] {
                                    auto& f = editingW1001();
                                    f.SetBirthDate(QDate());
                                    f.dtpBirthDate->setFocus();
                                    return f.dtpBirthDate;
                                  },
                                  [] {
                                    auto& f = ui::form<frmWalkInUpdate>();
                                    ui::script().expectMsgBox("Patient's information has been updated.", ui::AppTitle(), ui::vbOK,
                                                              ui::vbInformation);
                                    f.cmdSave->click();
                                    f.Unload();
                                  },
                                  "W1001"};

using TypedIntoTheEmptyBox = WalkInWindowsTest<std::tuple<const DateWindow*, const TypedCase*>>;

TEST_P(TypedIntoTheEmptyBox, IsTheDateStored) {
  const auto& [window, c] = GetParam();
  QDateEdit* box = window->open();
  ASSERT_EQ(box->text().trimmed(), "") << "empty before the keys";
  QTest::keyClicks(box, QString::fromLatin1(c->keys));
  EXPECT_EQ(box->date().toString("MM/dd/yyyy"), c->stored);
  window->save();
  const QVariant born = scalar(QStringLiteral("SELECT BirthDate FROM PATIENT_DATA..tbCashPatient WHERE HospNum = '%1'").arg(window->hospNum));
  EXPECT_EQ(born.toDateTime().date().toString("MM/dd/yyyy"), c->stored);
}

INSTANTIATE_TEST_SUITE_P(Windows, TypedIntoTheEmptyBox,
                         ::testing::Combine(::testing::Values(&kTypedRegistration, &kTypedFileUpdate), testsupport::EachCase(kTyped)),
                         [](const auto& info) { return std::string(std::get<0>(info.param)->kind) + "_" + std::get<1>(info.param)->name; });

// The older window's birth date is typed into a masked box: a text that is no date is refused too.
class TypedBirthDate : public ptest::PatientsTest {};

TEST_F(TypedBirthDate, ATextThatIsNoDateIsRefused) {
  clk::setWorkstationNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
  for (const char* typed : {"02302000", "1231", "13012000", "12311899"}) {
    SCOPED_TRACE(typed);
    auto& f = ui::form<frmPatients>();
    f.Load();
    f.txtLastName->setText("BIRTH");
    f.txtFirstName->setText("CHECK");
    QTest::keyClicks(f.mskBdate, typed);
    ui::script().expectMsgBox(kBirthRefused, "Warning", ui::vbOK, ui::vbExclamation);
    f.cmdSave->click();
    EXPECT_EQ(scalar("SELECT count(*) FROM PATIENT_DATA..tbCashPatient WHERE HospNum = 'W1004'").toInt(), 0);
    ui::script().expectMsgBox("Are you sure you want to exit?", "Message", ui::vbYes, ui::vbYesNo | ui::vbQuestion);
    f.Unload();
  }
}

}  // namespace
