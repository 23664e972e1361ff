#pragma once
// Line pricing of the charge screens: one engine, one rule table per screen and kind of line.
//
// A price comes out of numbered layers. Each layer holds rows of (condition, price); in a layer
// the first row whose condition holds applies, and a layer that applies replaces the price set
// before it, so the last applicable layer wins. A row's price may also be "no change" (nullopt),
// for a class letter its rate table does not have. Rows read three things:
//   - Switches: the hospital settings that turn layers on (read from the globals per line);
//   - PatientFacts: what is known of the patient (HMO, ICU room, Corvida, ...). Each fact is a
//     look-up asked the first time a row needs it and remembered for the rest of the line, so a
//     line asks each look-up at most once and never one its switches leave unused;
//   - the item: the component's record rates and, when a row needs them, the exam's catalogue
//     row (read once per line).
//
// How a screen prices an exam line:
//   pricing::PatientFacts facts("I", roomClass);
//   pricing::UseInpatientLookups(facts, idNum, room);
//   pricing::ItemLine line(code, gCodeSearch->KVDExamRecord, facts, pricing::Switches::FromGlobals());
//   db::Currency price = pricing::Price(pricing::InpatientExamRules(), line);
// A screen whose layers differ writes its own table of PriceRule rows and, where it needs
// further facts, sets their look-ups on its PatientFacts.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "platform/components/code_search.h"
#include "platform/db/recordset.h"
#include "platform/db/values.h"

namespace pricing {

using db::Currency;

// The settings that switch price layers on.
struct Switches {
  QString site;                      // the site code
  bool corvida = false;              // RateF for sponsored (Corvida) patients on exam lines
  bool internationalRate = false;    // HMO rates for patients of international companies
  bool icuRate = false;              // ICU rates in intensive-care rooms
  bool hmoSocialized = false;        // HMO socialized pricing
  bool hmoPriceToAll = false;        // the HMO price for every patient
  bool hospitalASocialized = false;  // hospital-A socialized pricing
  bool hmoRate = false;              // RateH for HMO patients (out-patient base rate)
  bool erRate = false;               // the emergency-room rate for ER visits (out-patient base rate)
  bool assessmentRateG = false;      // RateG for every cash assessment line
  static Switches FromGlobals();
};

// Facts about the patient of the line.
enum class Fact {
  Hmo,             // the account is a health plan (modGlobals.Check_IfHMOAccount)
  HmoByRadiology,  // the radiology system reports HMO cover (Check_IfHMO)
  Icu,             // the admission's room is in an intensive-care station
  Corvida,         // the admission is of the sponsored category
  International,   // the admission's company is an international account
  Classification,  // text: the rate class the site's own rule gives the patient
  Account,         // text: the patient's account (modGlobals.Get_CompanyMarkup)
  Markup,          // number: that account's company mark-up in percent
  Er,              // the out-patient visit came through the emergency room
  HospitalPlan,    // the out-patient visit is on hospital plan "C" or "I"
  HmoFlag,         // the visit header's own HMO flag is "Y" (site LOMP)
  OutpatientVisit, // the number is an out-patient visit's (it ends in "B")
  Station,         // text: the nursing station of the patient's room
  Portable,        // the line is done at the bedside with the portable unit (the screen's check box)
  Count
};

// The answers of a patient's look-ups kept from one line of a request to the next. A line priced
// for the same patient (as the screen names it: number, room, class, ...) takes what an earlier
// line of the request asked, instead of asking the server again; the request's first line, or a
// line for another patient, starts afresh. The account and mark-up are asked on every line (their
// look-up also leaves them in their globals), and facts that are no look-up are not kept.
class FactMemo {
 public:
  void startLine(const QStringList& patient, bool firstLine);

 private:
  friend class PatientFacts;
  static bool kept(Fact fact);
  QStringList patient_;
  std::array<std::optional<QVariant>, static_cast<std::size_t>(Fact::Count)> answers_;
};

class PatientFacts {
 public:
  using Lookup = std::function<QVariant()>;

  PatientFacts(QString patientType_, QString roomClass_) : patientType(std::move(patientType_)), roomClass(std::move(roomClass_)) {}
  // Look-ups may refer to the object itself.
  PatientFacts(const PatientFacts&) = delete;
  PatientFacts& operator=(const PatientFacts&) = delete;

  const QString patientType;  // "I" in-patient, "O" out-patient
  const QString roomClass;    // the rate class letter of the patient's room

  // The look-up that answers a fact when it is first needed.
  void setLookup(Fact fact, Lookup lookup);
  // Answers kept by earlier lines of the request are taken from `memo`, and new ones kept there.
  void useMemo(FactMemo* memo) { memo_ = memo; }
  // The fact's answer, asking its look-up the first time; a fact without a look-up reads as
  // "no" (False, "", 0).
  QVariant value(Fact fact);
  bool is(Fact fact) { return value(fact).toBool(); }
  QString text(Fact fact) { return value(fact).toString(); }
  // How often the fact's look-up ran (tests).
  int asked(Fact fact) const { return asked_[index(fact)]; }

 private:
  static std::size_t index(Fact f) { return static_cast<std::size_t>(f); }
  std::array<Lookup, static_cast<std::size_t>(Fact::Count)> lookups_;
  std::array<std::optional<QVariant>, static_cast<std::size_t>(Fact::Count)> answers_;
  std::array<int, static_cast<std::size_t>(Fact::Count)> asked_{};
  FactMemo* memo_ = nullptr;
};

// The look-ups every admitted patient's pricing asks (HMO, ICU, Corvida, classification): the
// admission number and room as the screen shows them.
void UseAdmissionLookups(PatientFacts& facts, const QString& idNum, const QString& room);

// Sets the look-ups of an admitted patient's facts on the request screen: the admission facts,
// the international rate and the account's company and mark-up.
void UseInpatientLookups(PatientFacts& facts, const QString& idNum, const QString& room);

// The same for an out-patient visit (or a walk-in's hospital number): the visit number as the
// out-patient screen shows it and the HMO flag of its header.
void UseOutpatientLookups(PatientFacts& facts, const QString& visitNum, const QString& hmoFlag);

// The line being priced.
class ItemLine {
 public:
  using CatalogueReader = std::function<db::Recordset(const QString& code)>;

  ItemLine(QString code, const clsItemRates& record, PatientFacts& facts, Switches switches,
           CatalogueReader catalogue = {});

  const QString code;
  PatientFacts& facts;
  const Switches switches;

  // A record rate, rounded to cents as the screens take it.
  Currency outpatient() const { return cents(record_.Outpatient); }
  Currency rate(const QString& letter) const { return classRate(letter).value_or(Currency()); }
  // The same, nullopt outside A to I.
  std::optional<Currency> classRate(const QString& letter) const;
  Currency rateF() const { return cents(record_.RateF); }
  Currency rateH() const { return cents(record_.RateH); }
  // The exam's catalogue rates (read once per line): ICU rate, and the HMO rate of a class letter
  // "A" ... "J" or "HMOICURATE".
  Currency icuRate();
  Currency hmoRate(const QString& rateClass);
  // The exam's catalogue emergency-room rate (RateI).
  Currency erRate();
  Currency rateI() const { return cents(record_.RateI); }
  Currency rateA() const { return cents(record_.RateA); }

  static Currency cents(double v) { return Currency::rounded(v, 2); }

 private:
  const db::Recordset& catalogue();
  const clsItemRates& record_;
  CatalogueReader reader_;
  std::optional<db::Recordset> catalogue_;
};

struct PriceRule {
  int layer;
  const char* when;  // what the row stands for, for readers and failing tests
  bool (*applies)(ItemLine& line);
  std::optional<Currency> (*price)(ItemLine& line);  // nullopt: the price stays as it was
};
using RuleTable = std::vector<PriceRule>;

// The price of the line: 0, then each layer in order.
Currency Price(const RuleTable& rules, ItemLine& line);

// The layers of an exam line of the in-patient request screen.
const RuleTable& InpatientExamRules();
// Equipment and oxygen lines of the in-patient request screen.
const RuleTable& InpatientOtherRevenueRules();

// The layers of an exam line of the out-patient request screen.
const RuleTable& OutpatientExamRules();
// Equipment and oxygen lines of the out-patient request screen.
const RuleTable& OutpatientOtherRevenueRules();

}  // namespace pricing
