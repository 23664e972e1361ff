#pragma once
// The program started on the demo database (signed in as ADMIN), with what the patient tests
// share: stand-ins for the forms of other subsystems that the patient windows hand patients to,
// rows of visits and admissions made to measure, and the activity log of the session.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <typeindex>

#include "core/globals.h"
#include "patients/patient_globals.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/script.h"
#include "support/app_fixture.h"
#include "support/test_database.h"

namespace ptest {

// A form of another subsystem, reduced to the controls the patient windows write into. Values
// handed over as properties are read back with property().
class StandIn : public ui::Form {
 public:
  explicit StandIn(const QString& name) : ui::Form(name) { new QVBoxLayout(this); }
  QLineEdit* addBox(const QString& name) { return add<QLineEdit>(name); }
  QLabel* addLabel(const QString& name) { return add<QLabel>(name); }
  template <class T>
  T* add(const QString& name) {
    auto* w = new T(this);
    w->setObjectName(name);
    layout()->addWidget(w);
    return w;
  }
  QString text(const QString& name) const {
    const QWidget* w = findChild<QWidget*>(name);
    return w ? w->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
  }
};

// The charge forms that the lists hand patients to.
struct RequestStandIn : StandIn {
  RequestStandIn() : StandIn(QStringLiteral("frmRequest")) {}
};
struct OutRequestStandIn : StandIn {
  OutRequestStandIn() : StandIn(QStringLiteral("frmOutRequest")) {}
};
// The walk-in pick list, whose search box a walk-in registration writes.
struct PatientListStandIn : StandIn {
  PatientListStandIn() : StandIn(QStringLiteral("frmPatientList")) { addBox(QStringLiteral("txtSearch")); }
};
// The callers of the out-patient displayer.
struct NebulizationStandIn : StandIn {
  NebulizationStandIn() : StandIn(QStringLiteral("frmNebulization")) {
    addBox(QStringLiteral("txtRequestEntry"));
    addLabel(QStringLiteral("txtHospNum"));
  }
};
struct LedgerStandIn : StandIn {
  LedgerStandIn() : StandIn(QStringLiteral("frmPatientLedger")) {
    addBox(QStringLiteral("txtRequestEntry"));
    for (int i = 0; i < 4; ++i) addLabel(QStringLiteral("lblRequestEntry_%1").arg(i));
  }
};
struct RePrintingStandIn : StandIn {
  RePrintingStandIn() : StandIn(QStringLiteral("frmRePrinting")) {
    addBox(QStringLiteral("txtRequestEntry_0"));
    for (int i = 0; i < 7; ++i) addLabel(QStringLiteral("lblRequestEntry_%1").arg(i));
  }
};
// The out-patient cash request form.
struct OutPatientStandIn : StandIn {
  OutPatientStandIn() : StandIn(QStringLiteral("frmOutPatient")) {
    for (const char* name : {"txtHospNo", "txtOPDNo", "txtRoomNo", "txtSname", "txtFname", "txtMname", "txtBirth", "txtAge",
                             "txtHouse", "txtBarangay", "txtTown", "txtOrNo", "txtDoctor", "txtDoctorID"})
      addBox(QString::fromLatin1(name));
    // Two option groups: neither clears the other.
    for (int i = 0; i < 2; ++i) add<QRadioButton>(QStringLiteral("optSex_%1").arg(i))->setAutoExclusive(false);
    for (int i = 0; i < 6; ++i) add<QRadioButton>(QStringLiteral("optCivil_%1").arg(i))->setAutoExclusive(false);
    auto* grid = add<ui::FlexGrid>(QStringLiteral("grdTable"));
    grid->setCols(9);
  }
};

// Makes T the form reached by its name in this test program.
template <class T>
T& useStandIn() {
  T probe;
  ui::detail::registerForm(probe.objectName().toLatin1().constData(), typeid(T), []() -> ui::Form* { return new T; });
  return static_cast<T&>(*ui::formByName(probe.objectName()));
}

class PatientsTest : public testsupport::AppTest {
 protected:
  void TearDown() override {
    ResetPatientGlobals();
    testsupport::AppTest::TearDown();
  }

  // rows a test arranges are the owner's to write on a server
  static void exec(const QString& sql) { testsupport::OwnerConnection(*gConn)->Execute(sql); }
  static QString q(const QString& text) { return db::Quote(text); }

  // A patient in the patient master.
  static void addPatient(const QString& hospNum, const QString& last, const QString& first, const QString& civil = QString()) {
    exec(QStringLiteral("INSERT INTO PATIENT_DATA..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex, BirthDate, CivilStatus) "
                        "VALUES (%1, %2, %3, 'X', 'F', '1990-06-15', %4)")
             .arg(q(hospNum), q(last), q(first), civil.isEmpty() ? QStringLiteral("NULL") : q(civil)));
  }

  struct Visit {
    QString idNum, hospNum;
    bool billed = false;
    bool personal = false;
    bool corvida = false;
    bool discharged = false;
  };
  // An out-patient visit registered this morning.
  static void addVisit(const Visit& v) {
    exec(QStringLiteral("INSERT INTO PATIENT_DATA..tbOutPatient (IdNum, HospNum, AdmDate, DcrDate, BillingDate, AccountNum, Corvida) "
                        "VALUES (%1, %2, getdate(), %3, %4, %5, %6)")
             .arg(q(v.idNum), q(v.hospNum), v.discharged ? QStringLiteral("getdate()") : QStringLiteral("NULL"),
                  v.billed ? QStringLiteral("getdate()") : QStringLiteral("NULL"), v.personal ? q(v.hospNum) : q("C0102"),
                  v.corvida ? QStringLiteral("1") : QStringLiteral("0")));
  }

  QString loginRemarks() const {
    return scalar("select Remarks from Clinical_Area..tbKVD_UserLogin where EmployeeID = '1001' and LogOutDate is null").toString();
  }
};

}  // namespace ptest
