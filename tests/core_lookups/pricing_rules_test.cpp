// The price layers of the charge lines, decided from fixed patient facts and one catalogue row.
#include <gtest/gtest.h>

#include "core/charge_pricing.h"
#include "platform/db/quote.h"
#include "support/db_fixture.h"

namespace {

using pricing::Fact;

// Rates chosen so that every rate names its source: class letters 100 + 10 per letter, F and H
// apart; the catalogue's HMO rates 200 + 10 per letter.
clsKVDExamRecord examRecord() {
  // Outpatient 90 and RateF 50 lie outside the series of the other letters, so a price of 90.00 or
  // 50.00 can come from no other field of this record. A new rate must stay distinct too, or a
  // case could pass with the wrong source.
  clsKVDExamRecord r;
  r.ResultCode = "1001";
  r.Outpatient = 90;
  r.RateA = 100, r.RateB = 110, r.RateC = 120, r.RateD = 130, r.RateE = 140;
  r.RateF = 50, r.RateG = 160, r.RateH = 170, r.RateI = 180;
  return r;
}

// The defaults describe an in-patient in class B for whom no special fact holds, so a case with {}
// is priced at RateB, 110.00. A case edits just the facts it is about.
struct Facts {
  QString patientType = "I";
  QString roomClass = "B";
  bool hmo = false, hmoByRadiology = false, icu = false, corvida = false, international = false;
  QString classification;
  QString account;
  double markup = 0;
};

// The expected price is text and is compared with toString(2), so a case checks the exact cents
// without a floating-point tolerance.
struct Case {
  const char* name;
  pricing::Switches switches;
  Facts facts;
  const char* price;
};

// Sets the site code and leaves the other switches at their defaults; the cases named "switch off"
// count on those defaults being off.
pricing::Switches site(const char* code) {
  pricing::Switches s;
  s.site = code;
  return s;
}
// Works on its own copy of the switches and returns it, so the shared `none` stays unchanged and
// calls can be nested: with(with(none, &S::corvida), &S::icuRate) has both flags on.
pricing::Switches with(pricing::Switches s, bool pricing::Switches::*flag) {
  s.*flag = true;
  return s;
}
// Takes a plain function pointer, so a lambda passed here cannot capture anything. The edit starts
// from fresh defaults each time.
Facts facts(void (*edit)(Facts&)) {
  Facts f;
  edit(f);
  return f;
}

// Prices come from two places with different numbers: the record in memory (50 to 180) and the row
// that SetUp puts in the database (201 and up). The amount alone therefore shows which source a
// layer used.
class PricingRulesTest : public testsupport::DbTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, because the insert below already works through conn.
    DbTest::SetUp();
    QStringList cols = {"KVDExamID", "ICURate", "HMOICURate"};
    QStringList vals = {"'1001'", "300", "350"};
    const QString letters = "ABCDEFGHIJ";
    // Letter number i gets 201 + 10 * i: A is 201, B 211, C 221 and J 291. Column J holds a real
    // rate, so a price of 0.00 for class J shows that the layer turns the letter down, not that
    // the data is missing.
    for (int i = 0; i < letters.size(); ++i) {
      cols << QStringLiteral("HMORate") + letters[i];
      vals << QString::number(201 + 10 * i);
    }
    // The values are joined into the statement as they stand, which is why '1001' brings its own
    // quotes. Columns and values pair up by position, so both lists must grow together.
    testsupport::OwnerConnection(*conn)->Execute(QStringLiteral("INSERT INTO BUILD_FILE..tbCoKVDExam (%1) VALUES (%2)").arg(cols.join(','), vals.join(',')));
  }

  // Prices the exam with facts answered from `f`, counting the look-ups asked.
  db::Currency price(const pricing::RuleTable& rules, const pricing::Switches& s, const Facts& f,
                     pricing::PatientFacts** keep = nullptr) {
    // New facts for each call, so the counts of asked look-ups start again at zero. The previous
    // object is destroyed here, and a pointer kept from an earlier call is then no longer valid.
    facts_ = std::make_unique<pricing::PatientFacts>(f.patientType, f.roomClass);
    // The look-ups hold copies of `f`. facts_ lives on after this call, while `f` may be a
    // temporary, such as the {} some tests pass; a capture by reference would be left dangling.
    facts_->setLookup(Fact::Hmo, [f] { return f.hmo; });
    facts_->setLookup(Fact::HmoByRadiology, [f] { return f.hmoByRadiology; });
    facts_->setLookup(Fact::Icu, [f] { return f.icu; });
    facts_->setLookup(Fact::Corvida, [f] { return f.corvida; });
    facts_->setLookup(Fact::International, [f] { return f.international; });
    facts_->setLookup(Fact::Classification, [f] { return f.classification; });
    facts_->setLookup(Fact::Account, [f] { return f.account; });
    facts_->setLookup(Fact::Markup, [f] { return f.markup; });
    // The caller gets a borrowed pointer for reading the counts; the fixture keeps ownership.
    if (keep) *keep = facts_.get();
    // The line is given a way to read its catalogue row instead of the row itself, so the read
    // happens when a layer wants one of its rates. The counter goes up on each run of the query,
    // which is how a test sees whether the row was reused.
    pricing::ItemLine line("1001", record_, *facts_, s, [this](const QString& code) {
      ++catalogueReads;
      return conn->Execute("Select * from Build_File..tbcoKVDExam where KVDExamID = " + db::Quote(code));
    });
    return pricing::Price(rules, line);
  }

  // The test framework builds a new fixture object for each test, so a test may change a rate here
  // without affecting the others.
  clsKVDExamRecord record_ = examRecord();
  std::unique_ptr<pricing::PatientFacts> facts_;
  // Not reset by price(), so within one test it adds up over the calls.
  int catalogueReads = 0;
};

using S = pricing::Switches;

// Layers are applied in order and a later one can replace the price of an earlier one. For a
// Corvida patient in ICU with both switches on, RateF gives 50.00 and the ICU layer then makes it
// 300.00. A layer that finds no rate may also leave the price alone: under HMO socialized, class B
// turns Corvida's 50.00 into 110.00, but class J keeps 50.00.
TEST_F(PricingRulesTest, ExamLayersDecideThePrice) {
  const S none = site("KOV");
  // The mark-up case works out as RateH 170 plus 10%, 187.00; on account C0101 the same 10% is not
  // applied and the price stays 170.00. Where two switches are on, the expected amount tells which
  // layer had the last word.
  const Case cases[] = {
      {"ordinary site: the rate of the room's class", none, {}, "110.00"},
      {"class J has no rate: 0", none, facts([](Facts& f) { f.roomClass = "J"; }), "0.00"},
      {"no class: 0", none, facts([](Facts& f) { f.roomClass = ""; }), "0.00"},
      {"lower-case class letter is not a class", none, facts([](Facts& f) { f.roomClass = "b"; }), "0.00"},
      {"out-patient: the out-patient rate", none, facts([](Facts& f) { f.patientType = "O"; }), "90.00"},
      {"RAB: the classification's rate, not the room's", site("RAB"), facts([](Facts& f) { f.classification = "D"; }), "130.00"},
      {"RAB: a classification outside A-I gives 0", site("RAB"), facts([](Facts& f) { f.classification = ""; }), "0.00"},
      {"LOMP, HMO by radiology: RateH", site("LOMP"), facts([](Facts& f) { f.hmoByRadiology = true; }), "170.00"},
      {"LOMP, not HMO: the rate of class", site("LOMP"), {}, "110.00"},
      {"DRAK, HMO by radiology: RateH", site("DRAK"), facts([](Facts& f) { f.hmoByRadiology = true; }), "170.00"},
      {"another site ignores the radiology HMO", none, facts([](Facts& f) { f.hmoByRadiology = true; }), "110.00"},
      {"Corvida switch and patient: RateF", with(none, &S::corvida), facts([](Facts& f) { f.corvida = true; }), "50.00"},
      {"Corvida patient, switch off", none, facts([](Facts& f) { f.corvida = true; }), "110.00"},
      {"Corvida switch, other patient", with(none, &S::corvida), {}, "110.00"},
      {"international, class C: the catalogue's HMO rate C", with(none, &S::internationalRate),
       facts([](Facts& f) { f.international = true; f.roomClass = "C"; }), "221.00"},
      {"international, class E", with(none, &S::internationalRate), facts([](Facts& f) { f.international = true; f.roomClass = "E"; }),
       "241.00"},
      {"international, class F: layer 3 does not apply", with(none, &S::internationalRate),
       facts([](Facts& f) { f.international = true; f.roomClass = "F"; }), "50.00"},
      {"international switch, company not international", with(none, &S::internationalRate), {}, "110.00"},
      {"ICU room: the ICU rate", with(none, &S::icuRate), facts([](Facts& f) { f.icu = true; }), "300.00"},
      {"ICU switch, ward room", with(none, &S::icuRate), {}, "110.00"},
      {"Corvida in ICU: ICU comes after Corvida", with(with(none, &S::corvida), &S::icuRate),
       facts([](Facts& f) { f.corvida = true; f.icu = true; }), "300.00"},
      {"HMO socialized, HMO in ICU: HMO ICU rate", with(none, &S::hmoSocialized), facts([](Facts& f) { f.hmo = true; f.icu = true; }),
       "350.00"},
      {"HMO socialized, HMO: HMO rate of class", with(none, &S::hmoSocialized), facts([](Facts& f) { f.hmo = true; }), "211.00"},
      {"HMO socialized, HMO, class J: HMO rate J is no class rate here", with(none, &S::hmoSocialized),
       facts([](Facts& f) { f.hmo = true; f.roomClass = "J"; }), "0.00"},
      {"HMO socialized, ICU: ICU rate", with(none, &S::hmoSocialized), facts([](Facts& f) { f.icu = true; }), "300.00"},
      {"HMO socialized, neither: the rate of class", with(none, &S::hmoSocialized), {}, "110.00"},
      {"HMO socialized replaces Corvida's RateF", with(with(none, &S::corvida), &S::hmoSocialized),
       facts([](Facts& f) { f.corvida = true; }), "110.00"},
      {"HMO socialized, class J keeps Corvida's RateF", with(with(none, &S::corvida), &S::hmoSocialized),
       facts([](Facts& f) { f.corvida = true; f.roomClass = "J"; }), "50.00"},
      {"HMO price to all, HMO on VA with 10%: RateH marked up", with(none, &S::hmoPriceToAll),
       facts([](Facts& f) { f.hmo = true; f.account = "VA"; f.markup = 10; }), "187.00"},
      {"HMO price to all, HMO on another account: RateH", with(none, &S::hmoPriceToAll),
       facts([](Facts& f) { f.hmo = true; f.account = "C0101"; f.markup = 10; }), "170.00"},
      {"HMO price to all, ICU: ICU rate", with(none, &S::hmoPriceToAll), facts([](Facts& f) { f.icu = true; }), "300.00"},
      {"HMO price to all, neither: rate of class", with(none, &S::hmoPriceToAll), facts([](Facts& f) { f.roomClass = "G"; }),
       "160.00"},
      {"hospital-A socialized, HMO: HMO rate of class", with(none, &S::hospitalASocialized), facts([](Facts& f) { f.hmo = true; }),
       "211.00"},
      {"hospital-A socialized, not HMO: rate of class", with(none, &S::hospitalASocialized), facts([](Facts& f) { f.icu = true; }),
       "110.00"},
      {"hospital-A socialized comes last", with(with(none, &S::icuRate), &S::hospitalASocialized), facts([](Facts& f) { f.icu = true; }),
       "110.00"},
  };
  // The trace adds the case's name to a failure, and EXPECT lets the remaining cases run after one
  // has failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(price(pricing::InpatientExamRules(), c.switches, c.facts).toString(2), QString::fromLatin1(c.price));
  }
}

// Asking is checked from both sides: with all the switches on, a fact needed by several layers is
// looked up once, and with none on, nothing is looked up.
TEST_F(PricingRulesTest, EachFactIsAskedOnceAndOnlyWhenALayerNeedsIt) {
  S all = site("LOMP");
  // With these on, several layers want the same answers: the ICU fact matters to the ICU, HMO
  // socialized and HMO price-to-all layers.
  all.corvida = all.internationalRate = all.icuRate = all.hmoSocialized = all.hmoPriceToAll = all.hospitalASocialized = true;
  pricing::PatientFacts* asked = nullptr;
  // Class C with an international company calls for an HMO rate from the catalogue, and the ICU
  // stay for an ICU rate; one read of the row has to serve both.
  price(pricing::InpatientExamRules(), all, facts([](Facts& f) { f.hmo = true; f.icu = true; f.international = true; f.roomClass = "C"; }),
        &asked);
  // Classification is not listed because site LOMP is not priced by it; in the cases above it
  // decides the price at RAB.
  for (Fact f : {Fact::Hmo, Fact::HmoByRadiology, Fact::Icu, Fact::Corvida, Fact::International, Fact::Account})
    EXPECT_EQ(asked->asked(f), 1) << int(f);
  EXPECT_EQ(catalogueReads, 1);

  // An ordinary in-patient is priced from the record in memory alone. This call also replaces the
  // facts, so `asked` is passed again to get the new pointer.
  price(pricing::InpatientExamRules(), site("KOV"), {}, &asked);
  for (Fact f : {Fact::Hmo, Fact::HmoByRadiology, Fact::Icu, Fact::Corvida, Fact::International, Fact::Account, Fact::Classification})
    EXPECT_EQ(asked->asked(f), 0) << int(f);
  // Still 1 from the first call, since the counter runs on: the second call added no read.
  EXPECT_EQ(catalogueReads, 1) << "the catalogue is read only for the rates it holds";
}

// Lines of one request share the patient's look-ups through a FactMemo: a look-up is asked by the
// first line that needs it, and later lines for the same patient take its answer; the request's
// first line or another patient asks again. The account (whose look-up also sets globals) and
// facts that are no look-up are asked on every line.
TEST(FactMemo, ALookupIsAskedOnceForTheLinesOfOnePatient) {
  struct Line {
    const char* patient;
    bool firstLine;
    int asked;  // the HMO look-up's runs so far
  };
  // The last line returns to 240101 after 240102 and asks a fourth time, so the memo holds the
  // answers of the current patient and does not remember earlier ones. The sixth line asks again
  // for the same patient because it opens a new request.
  const Line lines[] = {{"240101", true, 1}, {"240101", false, 1}, {"240101", false, 1}, {"240102", false, 2},
                        {"240102", false, 2}, {"240102", true, 3},  {"240101", false, 4}};
  // Declared outside the loop, because it has to outlive the facts of each single line.
  pricing::FactMemo memo;
  int hmoAsked = 0, accountAsked = 0, portableAsked = 0;
  for (const Line& l : lines) {
    SCOPED_TRACE(l.patient);
    // Each line has facts of its own with nothing answered yet, so a look-up saved from one line
    // to the next can come only from the memo.
    pricing::PatientFacts facts(QStringLiteral("I"), QStringLiteral("C"));
    const QString patient = QLatin1String(l.patient);
    // The answer differs between the two patients, so an answer carried over to the wrong patient
    // would show in the value as well as in the count.
    facts.setLookup(Fact::Hmo, [&hmoAsked, patient] { ++hmoAsked; return patient == QLatin1String("240102"); });
    facts.setLookup(Fact::Account, [&accountAsked] { ++accountAsked; return QStringLiteral("VA"); });
    facts.setLookup(Fact::Portable, [&portableAsked] { ++portableAsked; return true; });
    // The memo is told the patient and whether a request begins before the facts use it; otherwise
    // this line could be given the previous patient's answers.
    memo.startLine({patient}, l.firstLine);
    facts.useMemo(&memo);
    EXPECT_EQ(facts.is(Fact::Hmo), patient == QLatin1String("240102"));
    EXPECT_EQ(facts.is(Fact::Hmo), patient == QLatin1String("240102"));  // once per line as before
    EXPECT_EQ(hmoAsked, l.asked);
    EXPECT_EQ(facts.text(Fact::Account), "VA");
    EXPECT_TRUE(facts.is(Fact::Portable));
  }
  // Once for each of the seven lines: the memo saved no run of these two look-ups.
  EXPECT_EQ(accountAsked, 7);
  EXPECT_EQ(portableAsked, 7);
}

// These lines have a rule table of their own. Here the Corvida fact alone brings RateF, 50.00,
// while the exam rules give the same patient 110.00 unless the switch is on.
TEST_F(PricingRulesTest, EquipmentAndOxygenLines) {
  const S none = site("KOV");
  const Case cases[] = {
      {"out-patient rate", none, facts([](Facts& f) { f.patientType = "O"; }), "90.00"},
      {"in-patient: rate of class", none, facts([](Facts& f) { f.roomClass = "C"; }), "120.00"},
      {"class outside A-I: 0", none, facts([](Facts& f) { f.roomClass = "Z"; }), "0.00"},
      {"Corvida patient: RateF with the Corvida switch off", none, facts([](Facts& f) { f.corvida = true; }), "50.00"},
      {"Corvida patient: RateF at RAB", site("RAB"), facts([](Facts& f) { f.corvida = true; }), "50.00"},
      {"exam switches do not touch other revenue", with(with(none, &S::icuRate), &S::hmoSocialized),
       facts([](Facts& f) { f.icu = true; f.hmo = true; }), "110.00"},
  };
  // The last case shows the difference between the tables: under the exam rules, HMO socialized
  // alone would price an HMO patient in ICU at 350.00, not 110.00.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(price(pricing::InpatientOtherRevenueRules(), c.switches, c.facts).toString(2), QString::fromLatin1(c.price));
  }
}

TEST_F(PricingRulesTest, RatesAreTakenInCents) {
  // The rate is rounded to cents before it becomes the price: 110.006 gives 110.0100. The check
  // prints four decimals because with two, an unrounded 110.0060 would also read 110.01.
  record_.RateB = 110.006;
  EXPECT_EQ(price(pricing::InpatientExamRules(), site("KOV"), {}).toString(4), "110.0100");
}

}  // namespace
