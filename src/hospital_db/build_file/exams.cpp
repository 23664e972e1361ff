// The department's exam and procedure catalogue: one row per exam, with its rates per rate class
// (A to I), the out-patient, ICU and HMO rates, the professional fees and the result-form type; one
// exam belongs to the doctors' department (MD) instead.
// ReportGroup sorts an exam into the department's reports: 'ABG' the blood-gas analyses, 'RENTAL'
// equipment charged per day; empty for the other exams and procedures.
#include <QStringList>

#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/registry.h"
#include "platform/db/statement.h"

KAVDELL_SCHEMA(R"(CREATE TABLE BUILD_FILE..tbCoKVDExam (
    KVDExamID varchar(10) NOT NULL, KVDExam varchar(100), RevenueID varchar(5),
    RateA money, RateB money, RateC money, RateD money, RateE money, RateF money, RateG money, RateH money,
    RateI money, Outpatient money, ICURate money,
    HMORateA money, HMORateB money, HMORateC money, HMORateD money, HMORateE money, HMORateF money,
    HMORateG money, HMORateH money, HMORateI money, HMORateJ money, HMOICURate money,
    FixRate varchar(1), Unrestricted varchar(1), Status varchar(1), Classification varchar(1), WithPF bit,
    ProfFeeA money, ProfFeeB money, ProfFeeC money, ProfFeeD money, ProfFeeE money, FormType varchar(1),
    ReportGroup varchar(10)))");
KAVDELL_SCHEMA("CREATE UNIQUE INDEX ixCoKVDExam_ID ON BUILD_FILE..tbCoKVDExam (KVDExamID)");

namespace {

struct Exam {
  const char* id;
  const char* name;
  double base;        // the ward (class A) rate
  const char* fix;    // "Y" fixed rate, "N" the price may be edited
  const char* unrestricted;  // "0" restricted (non-emergency)
  const char* status;
  const char* classification;  // "A" examination, "B" therapy procedure
  double profFee;     // 0: no professional fee
  const char* formType;
  const char* revenue = "PA";  // "MD": an exam the doctors' department charges
};

// Class letters A to I scale the ward rate: F is the service (charity) class, H the HMO wing,
// I the intensive-care rooms.
const double kClassFactor[] = {1.00, 1.15, 1.30, 1.45, 1.60, 0.80, 1.75, 1.25, 1.90};

db::SqlValue money(double v) { return db::SqlValue::Fixed(v, 2); }

void seed(db::Connection& conn) {
  const Exam exams[] = {
      {"1001", "ARTERIAL BLOOD GAS (ABG)", 1200, "Y", "1", "A", "A", 0, "A"},
      {"1002", "VENOUS BLOOD GAS (VBG)", 1000, "Y", "1", "A", "A", 0, "A"},
      {"1003", "PEAK EXPIRATORY FLOW RATE (PEFR)", 350, "Y", "1", "A", "A", 0, "B"},
      {"1004", "SPIROMETRY (PULMONARY FUNCTION TEST)", 1800, "Y", "0", "A", "A", 500, "B"},
      {"1005", "SPIROMETRY WITH BRONCHODILATOR", 2500, "Y", "0", "A", "A", 700, "B"},
      {"1006", "DIFFUSION CAPACITY (DLCO)", 3000, "Y", "0", "A", "A", 800, "B"},
      {"1007", "6-MINUTE WALK TEST", 900, "Y", "0", "A", "A", 400, "B"},
      {"1008", "PULSE OXIMETRY", 150, "Y", "1", "A", "A", 0, "A"},
      {"1009", "NEBULIZATION", 250, "Y", "1", "A", "B", 0, "A"},
      {"1010", "CHEST PHYSIOTHERAPY", 400, "Y", "1", "A", "B", 0, "A"},
      {"1011", "INCENTIVE SPIROMETRY", 300, "Y", "1", "A", "B", 0, "A"},
      {"1012", "POSTURAL DRAINAGE (PATIENT'S BEDSIDE)", 350, "Y", "1", "A", "B", 0, "A"},
      {"1013", "ENDOTRACHEAL SUCTIONING", 300, "Y", "1", "A", "B", 0, "A"},
      {"1014", "SPUTUM INDUCTION", 450, "Y", "0", "A", "B", 0, "A"},
      {"1015", "OXYGEN THERAPY SET-UP", 200, "N", "1", "A", "B", 0, "A"},
      {"1016", "MECHANICAL VENTILATOR (PER DAY)", 3500, "N", "1", "A", "B", 1000, "A"},
      {"1017", "BIPAP / CPAP (PER DAY)", 2800, "N", "1", "A", "B", 800, "A"},
      {"1018", "HIGH-FLOW NASAL CANNULA (PER DAY)", 2200, "N", "1", "A", "B", 0, "A"},
      {"1019", "BRONCHOSCOPY", 9500, "Y", "0", "A", "B", 3500, "B"},
      {"1020", "POLYSOMNOGRAPHY (SLEEP STUDY)", 12000, "Y", "0", "A", "A", 3000, "B"},
      {"1021", "METERED-DOSE INHALER TEACHING", 200, "Y", "0", "A", "B", 0, "A"},
      {"1022", "HYPERINFLATION THERAPY (OLD RATE)", 500, "Y", "1", "I", "B", 0, "A"},
      // Taken on a request line of department MD by its code, priced by the rate class.
      {"MD01", "PULMONARY FUNCTION READING (PHYSICIAN)", 1000, "Y", "1", "A", "A", 0, "B", "MD"},
  };
  const QStringList letters = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
  for (const Exam& e : exams) {
    QStringList cols = {"KVDExamID", "KVDExam", "RevenueID"};
    std::vector<db::SqlValue> vals = {e.id, e.name, e.revenue};
    for (int i = 0; i < letters.size(); ++i) {
      cols << "Rate" + letters[i];
      vals.push_back(money(e.base * kClassFactor[i]));
    }
    cols << "Outpatient" << "ICURate";
    vals.insert(vals.end(), {money(e.base), money(e.base * 1.90)});
    for (int i = 0; i < letters.size(); ++i) {
      cols << "HMORate" + letters[i];
      vals.push_back(money(e.base * kClassFactor[i] * 1.20));
    }
    cols << "HMORateJ" << "HMOICURate";
    vals.insert(vals.end(), {money(e.base * 1.20), money(e.base * 1.90 * 1.20)});
    cols << "FixRate" << "Unrestricted" << "Status" << "Classification" << "WithPF" << "FormType";
    vals.insert(vals.end(), {e.fix, e.unrestricted, e.status, e.classification, e.profFee > 0 ? 1 : 0, e.formType});
    const char* fees[] = {"ProfFeeA", "ProfFeeB", "ProfFeeC", "ProfFeeD", "ProfFeeE"};
    for (int i = 0; i < 5; ++i) {
      cols << fees[i];
      vals.push_back(money(e.profFee * (1.0 + 0.25 * i)));
    }
    conn.Execute(db::Sql(QStringLiteral("INSERT INTO BUILD_FILE..tbCoKVDExam (%1) VALUES (%2)"),
        db::SqlText::Trusted(cols.join(", ")), db::SqlJoin(vals)));
  }
  conn.Execute("UPDATE BUILD_FILE..tbCoKVDExam SET ReportGroup = 'ABG' WHERE KVDExamID IN ('1001', '1002')");
  conn.Execute("UPDATE BUILD_FILE..tbCoKVDExam SET ReportGroup = 'RENTAL' WHERE KVDExamID IN ('1016', '1017', '1018')");
}
KAVDELL_SEED(30, "exam catalogue", seed);

}  // namespace
