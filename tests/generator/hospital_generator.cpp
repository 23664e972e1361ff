/*
 * Invents five years of a hospital's life in memory and loads them into a new database, on a file
 * or a server. GenerateHospital opens the target, Generate brings in schema and seeds, and the
 * Hospital constructor makes patients, stays, requests, orders and ledger in that order, since
 * later steps read what earlier ones left. Hospital::write then empties the tables and sends the
 * vectors out, one transaction per writer. Records refer to each other by vector index, and many
 * printed numbers come from those indexes, so a vector must keep its order once something points
 * into it.
 */
#include "generator/hospital_generator.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "generator/bulk_load.h"
#include "generator/names.h"
#include "generator/random.h"
#include "hospital_db/init_server.h"
#include "platform/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/pg_engine.h"
#include "platform/db/quote.h"
#include "platform/db/translator.h"

namespace generator {

namespace {

using i64 = std::int64_t;
// Moments and spans are i64 milliseconds. A day is 86,400,000 of them, so 25 days no longer fit in
// an int; counts of days are therefore widened before they are multiplied.
constexpr i64 kMinute = 60 * 1000, kHour = 60 * kMinute, kDay = 24 * kHour;
constexpr int kSpanDays = 5 * 365 + 1;  // five years up to today
constexpr int kCensusDays = 365;        // the census is kept for the last year
// The number of a patient, visit, walk-in or request is the first of its series plus a position
// counted from 0: the patient at index 0 is 100001, the request line at index 41 is 100042.
// Writers rebuild the numbers this way instead of storing them.
constexpr i64 kFirstHospNum = 100001, kFirstVisit = 10001, kFirstWalkIn = 10001, kFirstRequest = 100001;

// The least keeps a tiny scale usable, because later steps draw from these rows and need some:
// 150000 at scale 0.001 gives 150, but at 0.00001 the result of about 2 is raised to 10.
i64 scaled(double figure, double scale, i64 least = 10) { return std::max<i64>(least, std::llround(figure * scale)); }

std::string num(i64 n) { return std::to_string(n); }
// A number of a series after its prefix, zero-padded: "NC-0000123".
std::string serial(std::string_view prefix, i64 n, int width = 7) {
  // The width is a minimum, not a limit: 12345678 at width 7 is printed with its eight digits. The
  // buffer has room for the longest 64-bit number.
  char b[24];
  std::snprintf(b, sizeof b, "%0*lld", width, static_cast<long long>(n));
  return std::string(prefix) + b;
}
// An empty text goes in as Null.
const char* orNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }
// Applied after a price is multiplied, so that stored amounts have two decimals: 650 with a markup
// of 12.5 per cent gives 731.25.
double cents(double v) { return std::round(v * 100.0) / 100.0; }
// Works by plain remainder because the count starts at a midnight and is wall-clock time, where a
// day has 24 hours. The moment must be 0 or more: the -1 that stands for none would come out as 0,
// a real date.
i64 dayStart(i64 t) { return t - t % kDay; }
QDate dateOf(i64 t) { return At{t}.wallClock().date(); }
// Whole years from `birth` to `at`, one less before the birthday.
int age(i64 birth, i64 at) {
  // Born on 10 June 1960, a person is 59 on 9 June 2020 and 60 the day after. Someone born on 29
  // February gains the year on 1 March when the year has no such day.
  const QDate b = dateOf(birth), d = dateOf(at);
  return d.year() - b.year() - ((d.month() < b.month() || (d.month() == b.month() && d.day() < b.day())) ? 1 : 0);
}

// Runs `fill` in one transaction of its own.
template <class F>
void inTransaction(db::Connection& conn, F&& fill) {
  // The writers create their BulkInsert inside `fill`, so its destructor sends the rows still held
  // before the commit below. A failure there, or in the commit itself, takes the same way out:
  // roll back and pass the error on.
  conn.BeginTrans();
  try {
    fill();
    conn.CommitTrans();
  } catch (...) {
    conn.RollbackTrans();
    throw;
  }
}

// ---- The seeded catalogue the hospital charges from.

struct Exam {
  std::string id;
  bool therapy = false, inactive = false, bloodGas = false, rental = false;
  std::array<double, 9> rate{}, hmoRate{};  // by rate class A..I
  // An out-patient has no room and so no rate class; a single rate takes the place of the nine.
  // The HMO one is read from the column HMORateJ, which follows the nine lettered A to I.
  double outpatient = 0, hmoOutpatient = 0;
  std::string formType;
};
struct Room {
  std::string id, description, station;
  int rateClass = 0;  // 0..8 for A..I
  double rate = 0;
  bool intensive() const { return rateClass == 8 || rateClass == 6; }
};
struct Company {
  std::string account, name;
  bool hmo = false;
  // Percentages: writeLedger multiplies a price by 1 + markup / 100. They differ for admissions
  // and visits.
  double markupIn = 0, markupOut = 0;
};
struct Item {
  // `revenue` is not read from the database: readCatalogue derives it from `location`.
  std::string id, name, revenue, location;
  double priceIn = 0, priceOut = 0;
  bool generic = false;
};
struct Town {
  std::string zip, town, province;
};
struct Staff {
  std::string id;
  // Worked out by readCatalogue from the wording of the position; it decides which of the three
  // index lists the person joins.
  char role = 'T';  // T respiratory therapist, N nurse, C clerk
};
struct Doctor {
  std::string id, name;
};

// Other departments' charges, as their own masters would name them.
struct Service {
  // The texts are borrowed, not owned. For kServices they are literals; writeOrders also points
  // `id` at the text of an exam in the catalogue, which must stay in place while the Service is
  // used.
  const char *revenue, *id, *description;
  double price;
};
// writeLedger and writeOrders draw from the whole table, whereas serviceOf picks within one
// department. A department code passed to serviceOf must appear here.
const Service kServices[] = {
    {"LB", "CBC", "COMPLETE BLOOD COUNT", 450},
    {"LB", "FBS", "FASTING BLOOD SUGAR", 180},
    {"LB", "BUN", "BLOOD UREA NITROGEN", 220},
    {"LB", "CREA", "CREATININE", 250},
    {"LB", "NAK", "SODIUM AND POTASSIUM", 420},
    {"LB", "UA", "URINALYSIS", 120},
    {"LB", "SPUT-GS", "SPUTUM GRAM STAIN", 350},
    {"LB", "SPUT-CS", "SPUTUM CULTURE AND SENSITIVITY", 950},
    {"LB", "AFB", "SPUTUM AFB SMEAR", 300},
    {"LB", "PTPTT", "PROTIME AND PTT", 800},
    {"LB", "CRP", "C-REACTIVE PROTEIN", 650},
    {"LB", "PROCAL", "PROCALCITONIN", 2500},
    {"XR", "CXR-PA", "CHEST X-RAY PA VIEW", 650},
    {"XR", "CXR-APL", "CHEST X-RAY AP-LATERAL", 900},
    {"XR", "CT-CHEST", "CT SCAN OF THE CHEST", 9500},
    {"XR", "HRCT", "HIGH-RESOLUTION CT OF THE CHEST", 11000},
    {"XR", "US-PLEU", "ULTRASOUND OF THE PLEURA", 1800},
    {"OX", "O2-HR", "OXYGEN PER HOUR", 60},
    {"EQ", "PUMP-INF", "INFUSION PUMP RENTAL (PER DAY)", 500},
};

// One of a department's services.
const Service& serviceOf(Rng& rng, std::string_view revenue) {
  // Built on the first call and kept. The pointers lead into kServices, which lives as long as the
  // program; at() throws for a department without a row there.
  static const auto byRevenue = [] {
    std::map<std::string_view, std::vector<const Service*>> m;
    for (const Service& s : kServices) m[s.revenue].push_back(&s);
    return m;
  }();
  return *rng.pick(byRevenue.at(revenue));
}

// Stays, lines and patients hold indexes into these vectors, so nothing may be removed or
// reordered after readCatalogue. The doctors are added afterwards by the Hospital constructor,
// before the first stay is made.
struct Catalogue {
  std::vector<Exam> exams;
  std::vector<Room> rooms;
  std::vector<Company> companies;
  std::vector<Item> pharmacy, supplies;
  std::vector<Town> towns;
  std::vector<Staff> staff;
  std::vector<Doctor> doctors;
  std::vector<int> therapists, nurses, clerks;  // indexes into staff
};

// Blanks around a value are cut, so the comparisons with codes such as "B" or "ABG" also hold for
// a padded column.
std::string text(const db::Recordset& rs, const char* column) { return rs[QString::fromLatin1(column)].Text().trimmed().toStdString(); }
double number(const db::Recordset& rs, const char* column) { return rs[QString::fromLatin1(column)].Value().toDouble(); }

Catalogue readCatalogue(db::Connection& conn) {
  Catalogue c;
  const char* letters = "ABCDEFGHI";
  // The queries here are ordered by key because the generator picks by index: in another row order
  // the same random numbers would pick other exams, rooms or items.
  for (db::Recordset rs = conn.Execute("SELECT * FROM BUILD_FILE..tbCoKVDExam ORDER BY KVDExamID"); !rs.Eof(); rs.MoveNext()) {
    Exam e;
    e.id = text(rs, "KVDExamID");
    // The flags are independent, so an exam may carry several. makeRequests weighs it by the first
    // that holds, in the order rental, blood gas, therapy.
    e.therapy = text(rs, "Classification") == "B";
    e.inactive = text(rs, "Status") == "I";
    e.bloodGas = text(rs, "ReportGroup") == "ABG";
    e.rental = text(rs, "ReportGroup") == "RENTAL";
    for (int i = 0; i < 9; ++i) {
      // Builds the column names RateA to RateI and HMORateA to HMORateI, so that index 0 is class
      // A, the same numbering as Room::rateClass.
      e.rate[size_t(i)] = number(rs, ("Rate" + std::string(1, letters[i])).c_str());
      e.hmoRate[size_t(i)] = number(rs, ("HMORate" + std::string(1, letters[i])).c_str());
    }
    e.outpatient = number(rs, "Outpatient");
    e.hmoOutpatient = number(rs, "HMORateJ");
    e.formType = text(rs, "FormType");
    c.exams.push_back(e);
  }
  for (db::Recordset rs = conn.Execute("SELECT * FROM BUILD_FILE..tbCoRoom ORDER BY RoomID"); !rs.Eof(); rs.MoveNext()) {
    // The class letter becomes an index: "A" is 0 and "I" is 8. An empty class counts as A and any
    // other character is clamped into 0 to 8, because the nine-element rate arrays are indexed
    // with it unchecked.
    const std::string cls = text(rs, "RoomClassID");
    c.rooms.push_back({text(rs, "RoomID"), text(rs, "Description"), text(rs, "StationID"), cls.empty() ? 0 : std::clamp(cls[0] - 'A', 0, 8),
                       number(rs, "RoomRate")});
  }
  for (db::Recordset rs = conn.Execute("SELECT * FROM BUILD_FILE..tbCoCompany ORDER BY AccountNum"); !rs.Eof(); rs.MoveNext())
    c.companies.push_back(
        {text(rs, "AccountNum"), text(rs, "Company"), text(rs, "HMO") == "Y", number(rs, "MarkupIn"), number(rs, "MarkupOut")});
  // The join yields a row for each location of an item, so an item kept at two places enters the
  // catalogue twice. A Status of Null counts as 0 and stays in.
  for (db::Recordset rs = conn.Execute("SELECT M.ItemID, M.ItemName, M.SellingPriceIn, M.SellingPriceOut, M.IsGeneric, I.LocationID "
                                       "FROM INVENTORY..tbInvMaster M JOIN INVENTORY..tbinvent I ON I.ItemID = M.ItemID "
                                       "WHERE isnull(M.Status, 0) = 0 ORDER BY M.ItemID");
       !rs.Eof(); rs.MoveNext()) {
    Item item{text(rs, "ItemID"), text(rs, "ItemName"), "", text(rs, "LocationID"), number(rs, "SellingPriceIn"),
              number(rs, "SellingPriceOut"), rs["IsGeneric"].Value().toBool()};
    // Location 20 makes an item a medicine (PH) and any other location makes it a supply (CS). The
    // same code is later written as the item's revenue, and it decides which of the two vectors
    // holds it.
    item.revenue = item.location == "20" ? "PH" : "CS";
    (item.revenue == "PH" ? c.pharmacy : c.supplies).push_back(item);
  }
  for (db::Recordset rs = conn.Execute("SELECT * FROM BUILD_FILE..tbCoTown ORDER BY ZipCode"); !rs.Eof(); rs.MoveNext())
    c.towns.push_back({text(rs, "ZipCode"), text(rs, "Town"), text(rs, "Province")});
  for (db::Recordset rs = conn.Execute("SELECT * FROM Password..tbPasswordMaster ORDER BY EmployeeID"); !rs.Eof(); rs.MoveNext()) {
    const QString position = rs["Position"].Text();
    // "Clerk" is tested before "Nurse", and a position with neither word counts as a therapist.
    // The positions the Hospital constructor writes must keep these words, in this case, or the
    // staff would land in the wrong list.
    const char role = position.contains(QLatin1String("Clerk")) ? 'C' : position.contains(QLatin1String("Nurse")) ? 'N' : 'T';
    c.staff.push_back({text(rs, "EmployeeID"), role});
  }
  // Companies are left out of this check on purpose of the code that follows: with none, makeStays
  // leaves the stays on the patients' own accounts. The other lists are drawn from without a test,
  // so they must hold something.
  if (c.exams.empty() || c.rooms.empty() || c.pharmacy.empty() || c.supplies.empty() || c.towns.empty() || c.staff.empty())
    throw db::DbError(QStringLiteral("The reference tables (exams, rooms, items, towns, users) are empty"));
  // The lists hold positions in `staff`, not copies, so one drawn number leads straight to the
  // employee.
  for (int i = 0; i < int(c.staff.size()); ++i)
    (c.staff[size_t(i)].role == 'C' ? c.clerks : c.staff[size_t(i)].role == 'N' ? c.nurses : c.therapists).push_back(i);
  // A hospital without clerks or nurses lets the therapists stand in for them, since the writers
  // draw from these lists without testing for an empty one.
  if (c.clerks.empty()) c.clerks = c.therapists;
  if (c.nurses.empty()) c.nurses = c.therapists;
  return c;
}

// The wards beyond the demo's few rooms: a hospital of this size has beds on every floor.
void addRooms(db::Connection& conn) {
  struct Floor {
    const char *station, *prefix, *description, *classes;
    int from, to;
    double rate;
  };
  const Floor floors[] = {
      {"1ST", "", "WARD", "AAF", 104, 124, 800},
      {"2ND", "", "SEMI-PRIVATE", "B", 203, 224, 1500},
      {"3RD", "", "PRIVATE", "C", 307, 324, 2500},
      {"4TH", "", "SUITE", "DDE", 403, 410, 4000},
      {"5TH", "", "HMO WING", "H", 502, 516, 2800},
      {"ICU", "ICU-", "INTENSIVE CARE UNIT BED", "I", 3, 10, 7500},
      {"SICU", "SICU-", "SURGICAL ICU BED", "G", 2, 4, 7000},
      {"NICU", "NICU-", "NEONATAL ICU BED", "I", 2, 4, 6500},
  };
  // One transaction for the whole set: the rooms are all added or, on an error, none.
  inTransaction(conn, [&] {
    for (const Floor& f : floors) {
      const int classes = int(std::strlen(f.classes));
      for (int n = f.from; n <= f.to; ++n) {
        const QString id = QString::fromLatin1(f.prefix) + QString::number(n);
        // The letters are dealt out in turn by room number. With "AAF", room 104 leaves remainder
        // 2 and becomes F at half rate, 400; rooms 105 and 106 are A at 800. Repeating a letter
        // therefore makes that class more frequent.
        const char cls = f.classes[n % classes];
        // A room already in the table is left as it is, whatever its class or rate, so the demo's
        // rooms survive and a second run adds nothing.
        conn.Execute(QStringLiteral("INSERT INTO BUILD_FILE..tbCoRoom (RoomID, Description, StationID, RoomClassID, RoomRate) "
                                    "SELECT %1, %2, %3, %4, %5 WHERE NOT EXISTS (SELECT 1 FROM BUILD_FILE..tbCoRoom WHERE RoomID = %1)")
                         .arg(db::Quote(id), db::Quote(QStringLiteral("%1 %2").arg(QString::fromLatin1(f.description)).arg(n)),
                              db::Quote(QString::fromLatin1(f.station)), db::Quote(QString(QLatin1Char(cls))),
                              QString::number(cls == 'F' ? f.rate / 2 : f.rate)));
      }
    }
  });
}

// ---- The hospital in memory.

struct Patient {
  Name name;
  i64 birth = 0;
  // makePatients sets C for those under 18 and one of S, M, W, P and D for adults.
  char civil = 'S';
  // `town` is an index into the catalogue. `street` is not an index but a random number from which
  // writePatients works out the house, the street and the barangay.
  int town = 0, street = 0;
};

struct Stay {
  // A negative `billed` means no billing yet. Both it and `out` can go into an At as they are,
  // where a negative value is written as Null.
  i64 in = 0, out = -1, billed = -1;  // out -1: in the house / visit not closed
  // `patient` and `doctor` are indexes, while `number` is the printed one: year and sequence for
  // an admission, a plain running number for a visit. idNum adds the letter that tells them apart.
  int patient = 0, number = 0, doctor = 0;
  int room = -1, company = -1;  // company -1: the patient's own account
  bool admission = false, phic = false, revoked = false, cashBasis = false;
  // For an open stay the end is the present, so lengths and date ranges can be worked out without
  // a special case for patients in the house.
  i64 end(i64 now) const { return out >= 0 ? out : now; }
};

// The order must match the codes in revenueCode, which uses the value as an array index.
enum class Rev : char { PA, PH, CS, MD };
const char* revenueCode(Rev r) {
  static const char* const codes[] = {"PA", "PH", "CS", "MD"};
  return codes[int(r)];
}

struct Save {
  i64 at = 0;
  // The lines of a save lie together in lines_, from `firstLine` on for `lines` entries;
  // makeRequests fills them that way. `stay` and `staff` are indexes.
  int stay = 0, staff = 0, lines = 0, firstLine = 0;
  // A number from one of two separate series, chosen by `cash`, so the number alone does not
  // identify a slip; slipOf adds the letters.
  i64 slip = 0;
  bool cash = false;
};
struct Line {
  // What `item` points into depends on `revenue`: exams for PA, pharmacy for PH, supplies for CS,
  // doctors for MD. `order` is an index into the sorted orders_, or -1 when no station order led
  // to this line.
  int save = 0, item = 0, order = -1;
  Rev revenue = Rev::PA;
  double quantity = 1, amount = 0;
  const char* status = "X";  // W result saved, X waiting for one, R revoked
  bool stat = false;
  // Set for lines of status W and for no others; writeResults finds its rows by this field, not by
  // the status.
  i64 resultAt = -1;
};
// A row to write at a moment: what it is depends on the table (a stay's event, a request line).
struct Event {
  i64 at = 0;
  // `ref` is an index into lines_ in orders and ledger, with -1 for an event that has no line.
  // writeCensus, writeNotices and writeWalkIns reuse the struct with their own meanings, so read
  // the loop that fills it first.
  int stay = -1, ref = -1, kind = 0;
  // Ties are broken by all the other fields, so std::sort gives one result although it is not
  // stable. `kind` comes before `ref`, which puts a charge ahead of its cancellation when both
  // fall on the same moment.
  bool operator<(const Event& o) const {
    return at != o.at ? at < o.at : stay != o.stay ? stay < o.stay : kind != o.kind ? kind < o.kind : ref < o.ref;
  }
};

// Relative weights by hour of the day, from midnight; just their proportions count, so a row need
// not add up to anything.
const double kWardHours[24] = {2, 1.5, 1, 1, 1, 1.5, 3, 5, 7, 8, 8, 7, 6, 7, 8, 8, 7, 6, 6, 5, 4, 4, 3, 2};
// The zeros keep clinic hours to 7:00 up to 17:59 on past days.
const double kClinicHours[24] = {0, 0, 0, 0, 0, 0, 0, 4, 9, 10, 10, 8, 4, 6, 9, 8, 6, 3, 0, 0, 0, 0, 0, 0};
// The peaks at 6, 14 and 22 o'clock are the starts of three shifts.
const double kShiftHours[24] = {1, 0.5, 0.5, 0.5, 0.5, 2, 9, 7, 5, 3, 2, 2, 2, 6, 9, 5, 3, 2, 2, 2, 3, 5, 8, 3};

// The constructor does the drawing and already adds rooms and staff to the database; write() fills
// the tables. Call write() once per object, because the count of patients in the house is added up
// in made_ and would double. The connection is held by reference and must outlive the object.
class Hospital {
 public:
  Hospital(db::Connection& conn, double scale);
  Counts write();

 private:
  // Moments over the five years as a hospital's work falls: busier in the rainy and cold
  // months, busier each year, the hours as given; clinics close on Sunday and half on Saturday.
  std::vector<i64> moments(Rng& rng, i64 n, const double (&hours)[24], bool clinic);
  // A moment within [from, to].
  i64 within(Rng& rng, i64 from, i64 to) { return to <= from ? from : from + rng.below(to - from + 1); }
  // Shares `total` among the weights, whole numbers adding up to `total` exactly.
  static std::vector<i64> share(i64 total, const std::vector<double>& weights);
  // A stay that began shortly before `at` (an audit row names one).
  int recentStay(Rng& rng, i64 at) const;

  // The order of these five matters. makeStays needs the patients counted, makeRequests needs the
  // stays, makeOrders links itself into the request lines, and makeLedger reads the finished
  // lines.
  void makePatients();
  void makeStays();
  void makeRequests();
  void makeOrders();
  void makeLedger();
  // Appends to `out` and leaves the sorting to the caller. Events made here have ref -1 and kind
  // 0, and a caller that needs another kind must set it.
  void makeEvents(std::vector<Event>& out, i64 total, double admissionWeight, double perDay, double visitWeight);

  std::string hospNum(int patient) const { return num(kFirstHospNum + patient); }
  // The letter keeps the two series apart: visit 10001 is written as 10001B, an admission as its
  // bare number.
  std::string idNum(const Stay& s) const { return s.admission ? num(s.number) : num(s.number) + "B"; }
  // A stay without a company is charged to the patient, whose hospital number then serves as the
  // account.
  std::string account(const Stay& s) const { return s.company >= 0 ? cat_.companies[size_t(s.company)].account : hospNum(s.patient); }
  // Null for a visit. makeStays gives every admission a room, and the code that handles admissions
  // alone relies on that when it dereferences the result untested.
  const Room* room(const Stay& s) const { return s.room >= 0 ? &cat_.rooms[size_t(s.room)] : nullptr; }
  const Staff& staff(int i) const { return cat_.staff[size_t(i)]; }
  // The charge slip of a save ("C1041PA"), or the official receipt a cash patient paid it with.
  static std::string slipOf(const Save& sv) { return sv.cash ? serial("OR-", sv.slip) : "C" + num(sv.slip) + "PA"; }
  double examRate(const Exam& e, const Stay& s) const;

  // Writers take their data from memory, not from tables written before, and repeat the formulas
  // for numbers. A change to a number's formula must therefore be made in each writer that prints
  // it.
  void writeReference();
  void writePatients();
  void writeStays();
  void writeRequests();
  void writeResults();
  void writeOrders();
  void writeLogBook();
  void writeLedger();
  void writeCensus();
  void writeNotices();
  void writeWalkIns();
  void writeLogins();
  void writeAudits();

  db::Connection& conn_;
  // plan_ is what was asked for and made_ what was written. They can differ: the ledger, for one,
  // may pass its planned size when the department's own charges already exceed it.
  const Counts plan_;
  Counts made_;
  Catalogue cat_;
  // Read once at the start, so the steps agree on what is past even when a large load takes long.
  // first_ is the midnight that opens the first day.
  i64 now_ = 0, first_ = 0;
  std::vector<double> wardDays_, clinicDays_;
  std::vector<Patient> patients_;
  std::vector<Stay> stays_;    // admissions, then visits, each in time order
  // Positions in stays_, sorted by arrival. stays_ itself cannot be sorted this way, as saves and
  // events refer to its indexes.
  std::vector<int> byTime_;    // every stay, in order of arrival
  // Parallel to byTime_: entry k is the arrival of the stay byTime_[k], which lets recentStay
  // search by moment.
  std::vector<i64> arrivals_;  // their arrival moments
  std::vector<Save> saves_;
  std::vector<Line> lines_;
  std::vector<Event> orders_, ledger_, logBook_;
  // The next free number, not the last used. After makeRequests it is what writeReference stores
  // in the department's counter.
  i64 nextSlip_ = 1;
  i64 nextCashSlip_ = 1;
};

Hospital::Hospital(db::Connection& conn, double scale) : conn_(conn), plan_(Planned(scale)) {
  const QDateTime now = clk::serverNow();
  now_ = At::of(db::WallClock(now.date(), now.time())).ms;
  // Today is one of the 1826 days, hence the minus one: the span opens 1825 days before today's
  // midnight.
  first_ = dayStart(now_) - i64(kSpanDays - 1) * kDay;
  for (int d = 0; d < kSpanDays; ++d) {
    const QDate day = dateOf(first_ + d * kDay);
    // Weights of a day multiply season, growth and weekday. A July Sunday at d = 913 gets 1.25 x
    // 1.0 x 0.85 = 1.0625 on the wards and 1.25 x 1.0 x 0.1 = 0.125 in the clinics.
    const double season = (day.month() >= 6 && day.month() <= 10) ? 1.25 : (day.month() == 12 || day.month() <= 2) ? 1.1 : 1.0;
    // Rises from 0.85 on the first day to almost 1.15 on the last. The product with 0.3 comes
    // first, so the division is not an integer one.
    const double growth = 0.85 + 0.3 * d / kSpanDays;
    const int wd = day.dayOfWeek();  // 7 Sunday
    wardDays_.push_back(season * growth * (wd == 7 ? 0.85 : 1.0));
    clinicDays_.push_back(season * growth * (wd == 7 ? 0.1 : wd == 6 ? 0.5 : 1.0));
  }
  // Must come before readCatalogue, which would otherwise not see the new rooms.
  addRooms(conn_);
  // The department's staff, the nurses and the clerks of a hospital this size.
  const int staffCount = int(std::clamp<i64>(std::llround(300 * scale), 12, 300));
  // This generator goes on to name the doctors below, so adding or removing a draw in the staff
  // loop changes their names too.
  Rng rng(0x57A1F);
  {
    db::Recordset rs = conn_.Execute("SELECT count(*) AS n FROM Password..tbPasswordMaster");
    const int have = rs["n"].Value().toInt();
    // On a server the rows may stay in memory until `users` is destroyed at the end of this block.
    // The block therefore has to close before readCatalogue reads the staff.
    BulkInsert users(conn_, "PASSWORD", "tbPasswordMaster", "EmployeeID,UserID,LastName,FirstName,MiddleName,Position,PasswordHash");
    inTransaction(conn_, [&] {
      // Starts at the number of users already present, so a database with enough of them gets
      // none, and new ids go on from 1001 + have.
      for (int i = have; i < staffCount; ++i) {
        const Name n = DrawName(rng, rng.chance(0.6));
        const double r = rng.uniform();
        // About 45 per cent therapists, 35 nurses and 20 clerks. readCatalogue recognises the role
        // by the words used here.
        const char* position = r < 0.45 ? "Respiratory Therapist" : r < 0.8 ? "Staff Nurse" : "Billing Clerk";
        // No password: such a user signs in only once one has been set.
        users.row(num(1001 + i), serial("USER", 1001 + i, 4), Surname(n.last), FirstName(n), n.middle >= 0 ? Surname(n.middle) : "",
                  position, nullptr);
      }
    });
  }
  // Reads back the rooms and staff added above together with the seeded tables; the makers below
  // draw from this copy.
  cat_ = readCatalogue(conn_);
  const int doctorCount = int(std::clamp<i64>(std::llround(60 * scale), 8, 60));
  // The doctors are made here, not read from a table: D0101, D0102 and so on. There are at least 8
  // and at most 60, whatever the scale.
  for (int i = 0; i < doctorCount; ++i) cat_.doctors.push_back({serial("D", 101 + i, 4), DoctorName(rng)});

  makePatients();
  makeStays();
  makeRequests();
  makeOrders();
  makeLedger();
}

std::vector<i64> Hospital::moments(Rng& rng, i64 n, const double (&hours)[24], bool clinic) {
  // One draw picks the day and a second the hour, independently, so the daily pattern is the same
  // in every season.
  const Weighted days(clinic ? clinicDays_ : wardDays_);
  const Weighted hour(std::vector<double>(std::begin(hours), std::end(hours)));
  std::vector<i64> out;
  out.reserve(size_t(n));
  for (i64 k = 0; k < n; ++k) {
    // Hour weights apply to the start of the hour; the part below kHour spreads the moments evenly
    // inside it. The drawn day is today at the latest, so `day` is never after now_ and the redraw
    // below has a valid range.
    const i64 day = first_ + days(rng) * kDay;
    i64 t = day + hour(rng) * kHour + rng.below(kHour);
    if (t > now_) t = within(rng, day, now_);  // today's work has only happened up to now
    out.push_back(t);
  }
  // Callers rely on this order: makeStays numbers admissions and visits as they come, and
  // writeWalkIns and writeLogins number their rows by position.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<i64> Hospital::share(i64 total, const std::vector<double>& weights) {
  double sum = 0;
  for (double w : weights) sum += w;
  std::vector<i64> out(weights.size(), 0);
  // Without any weight there is nothing to go by, and the result is all zeros instead of a
  // division by zero; makeRequests guards against that case before it calls.
  if (sum <= 0) return out;
  double running = 0;
  i64 given = 0;
  // Rounds the running total, not each share, so rounding errors do not pile up. Sharing 10 among
  // three equal weights gives running totals of 3, 7 and 10, hence 3, 4 and 3. A weight of 0
  // leaves the running total where it was and gets 0.
  for (size_t i = 0; i < weights.size(); ++i) {
    running += weights[i];
    const i64 upTo = i + 1 == weights.size() ? total : std::llround(double(total) * running / sum);
    out[i] = upTo - given;
    given = upTo;
  }
  return out;
}

int Hospital::recentStay(Rng& rng, i64 at) const {
  // j is the position of the last arrival at or before `at`, or -1 when there is none; the first
  // stay of all then has to do.
  const i64 j = std::upper_bound(arrivals_.begin(), arrivals_.end(), at) - arrivals_.begin() - 1;
  if (j < 0) return byTime_.front();
  // Picks among the latest 300 arrivals up to j, or among as many as there are: with j = 2 the
  // draw covers positions 0 to 2.
  return byTime_[size_t(j - rng.below(std::min<i64>(j + 1, 300)))];
}

double Hospital::examRate(const Exam& e, const Stay& s) const {
  // Having a company is not enough: one that is not an HMO pays the ordinary rates.
  const bool hmo = s.company >= 0 && cat_.companies[size_t(s.company)].hmo;
  if (!s.admission) return hmo ? e.hmoOutpatient : e.outpatient;
  // Reached by admissions alone, which have a room; the early return above has dealt with the
  // visits.
  const int cls = room(s)->rateClass;
  return hmo ? e.hmoRate[size_t(cls)] : e.rate[size_t(cls)];
}

void Hospital::makePatients() {
  Rng rng(0xB1F7);
  patients_.resize(size_t(plan_.patients));
  // Births are counted back from a midnight in whole days, so a birth date has no time of day.
  const i64 today = dayStart(now_);
  for (Patient& p : patients_) {
    // Respiratory patients: many elderly, many children, adults between.
    const double r = rng.uniform();
    // About 15 per cent are under 12, 45 per cent between 18 and 60, and 40 per cent between 60
    // and 95. The ages are those of today, not of the stay.
    const double years = r < 0.15 ? rng.uniform() * 12 : r < 0.6 ? 18 + rng.uniform() * 42 : 60 + rng.uniform() * 35;
    // The cast cuts to whole days before the multiplication: 60 years give 21,915 days.
    p.birth = today - i64(years * 365.25) * kDay;
    p.name = DrawName(rng, rng.chance(0.52));
    const double c = rng.uniform();
    // The limits are cumulative, so for adults S takes 30 per cent, M 50, W 12, P 5 and D the last
    // 3.
    p.civil = years < 18 ? 'C' : c < 0.3 ? 'S' : c < 0.8 ? 'M' : c < 0.92 ? 'W' : c < 0.97 ? 'P' : 'D';
    p.town = int(rng.below(i64(cat_.towns.size())));
    // The mask keeps 31 bits, so the number is never negative and its remainders can serve as
    // array indexes in writePatients.
    p.street = int(rng.bits() & 0x7fffffff);
  }
}

void Hospital::makeStays() {
  Rng rng(0xAD317);
  // Admissions and visits are drawn apart, with their own days and hours, and are appended to
  // stays_ in this order.
  const std::vector<i64> admitted = moments(rng, plan_.admissions, kWardHours, false);
  const std::vector<i64> visited = moments(rng, plan_.visits, kClinicHours, true);
  // Room classes as beds are had: wards and the service ward, semi-private, private, suites,
  // the HMO wing, intensive care.
  std::vector<double> roomWeights;
  // The weight belongs to a room, not to its class as a whole: a class with many rooms is drawn
  // more often in total than its figure suggests.
  for (const Room& r : cat_.rooms) {
    static const double byClass[9] = {3, 2, 1.5, 0.6, 0.3, 2, 0.4, 1, 0.5};
    roomWeights.push_back(byClass[r.rateClass]);
  }
  const Weighted roomDraw(roomWeights);
  const Weighted doctorDraw = Weighted::Zipf(cat_.doctors.size(), 0.7);
  auto account = [&](Stay& s, double companyShare) {
    // The list is tested first, so without companies nothing is drawn and the stay keeps -1.
    if (!cat_.companies.empty() && rng.chance(companyShare)) s.company = int(rng.below(i64(cat_.companies.size())));
  };

  // The sequence starts again when the year changes, which works because `admitted` is sorted. It
  // has five digits, so a year has room for 99,999 numbers.
  int yearSeq = 0, year = -1;
  for (i64 in : admitted) {
    Stay s;
    s.admission = true;
    s.in = in;
    // Admission numbers run per year: 2400001, 2400002, ...
    const int y = dateOf(in).year() % 100;
    if (y != year) year = y, yearSeq = 0;
    s.number = y * 100000 + ++yearSeq;
    s.room = roomDraw(rng);
    s.doctor = doctorDraw(rng);
    account(s, 0.3);
    s.phic = rng.chance(0.45);
    s.cashBasis = rng.chance(0.02);
    // Median stay three days and a bit, a long tail; patients go home in the daytime.
    const double hours = std::clamp(std::exp(rng.normal(std::log(80.0), 0.75)), 6.0, 60.0 * 24);
    // The length fixes the day of leaving, and the hour is then set anew between 9:00 and 17:00.
    // Someone admitted at 14:00 for six hours could so leave at 10:00 the same day, before
    // arriving; the next line moves that to the following day.
    i64 out = dayStart(in + i64(hours * kHour)) + 9 * kHour + rng.below(8 * kHour);
    if (out <= in) out += kDay;
    // A discharge still to come means the patient is in the house now; the planned date is not
    // kept.
    s.out = out <= now_ ? out : -1;
    // The bill of a discharged patient is closed up to three hours before leaving, but not before
    // the admission. Of those in the house, one in twenty was billed within the last eight hours.
    if (s.out >= 0)
      s.billed = std::max(in, s.out - rng.below(3 * kHour));
    else if (rng.chance(0.05))
      s.billed = within(rng, std::max(in, now_ - 8 * kHour), now_);
    stays_.push_back(s);
  }
  // However small the hospital, a few patients are in the house.
  const int least = std::min<int>(5, int(stays_.size()));
  int inHouse = int(std::count_if(stays_.begin(), stays_.end(), [](const Stay& s) { return s.out < 0; }));
  // Reopens the latest admissions until five are in the house. This has to happen before the
  // visits are appended: up to here stays_ holds admissions in time order, so its end is the most
  // recent one.
  for (auto it = stays_.rbegin(); inHouse < least && it != stays_.rend(); ++it) {
    if (it->out < 0) continue;
    // The billing goes with the discharge, so a reopened stay does not keep a bill dated by a
    // discharge that no longer exists.
    it->out = it->billed = -1;
    ++inHouse;
  }

  int visitSeq = 0;
  for (i64 in : visited) {
    Stay s;
    s.in = in;
    s.number = int(kFirstVisit) + visitSeq++;
    s.doctor = doctorDraw(rng);
    account(s, 0.25);
    s.phic = rng.chance(0.2);
    s.cashBasis = rng.chance(0.05);
    s.revoked = rng.chance(0.01);
    // A few percent are never closed: revoked registrations, visits nobody discharged.
    const i64 out = in + 30 * kMinute + rng.below(4 * kHour);
    // A visit without an end has three causes: it was revoked, nobody closed it, or it is still
    // going on. Just the first is marked, by `revoked`.
    s.out = (s.revoked || rng.chance(0.02) || out > now_) ? -1 : out;
    s.billed = s.out;
    stays_.push_back(s);
  }

  // Patients: a third were registered before these five years; the others come in order, as
  // their first stays do, and many come back.
  byTime_.resize(stays_.size());
  for (size_t i = 0; i < stays_.size(); ++i) byTime_[i] = int(i);
  // The stable sort keeps the order of stays_ for equal moments, so an admission comes before a
  // visit of the same instant.
  std::stable_sort(byTime_.begin(), byTime_.end(), [&](int a, int b) { return stays_[size_t(a)].in < stays_[size_t(b)].in; });
  const i64 total = i64(patients_.size()), before = total / 3, stays = i64(byTime_.size());
  // `next` is the number of patients known so far, so those below it can come back and patient
  // `next` is the first new one.
  i64 next = std::min<i64>(before, total);
  for (i64 k = 0; k < stays; ++k) {
    Stay& s = stays_[size_t(byTime_[size_t(k)])];
    arrivals_.push_back(s.in);
    // The number of patients that should be known after this stay, growing evenly from `before` to
    // `total`. With 9 patients and 12 stays it is 3 for the first stay, so an earlier patient
    // returns, and 4 for the second, so patient 3 arrives. Hospital numbers therefore rise with
    // the first arrival.
    const i64 due = before + (total - before) * (k + 1) / stays;
    s.patient = int(next < due || next == 0 ? next++ : rng.below(next));
    if (s.patient >= total) s.patient = int(rng.below(total));
  }
}

// The department's work: charge saves of one to four lines, for two admissions in three and
// a third of the visits; exams and therapy mostly, some medicines, supplies and doctors' fees.
void Hospital::makeRequests() {
  Rng rng(0x9E0);
  std::vector<double> weights;
  for (const Stay& s : stays_) {
    const bool seen = s.admission ? rng.chance(0.65) : rng.chance(0.3);
    // Longer stays get more work: a four-day admission weighs 1 + 1.5 x 4 = 7, a visit 1, and a
    // stay the department never saw 0.
    weights.push_back(!seen ? 0.0 : s.admission ? 1.0 + 1.5 * double(s.end(now_) - s.in) / kDay : 1.0);
  }
  // In a very small hospital chance may leave nobody seen, and share would then hand out no lines.
  // Counting every stay alike keeps the planned number.
  if (std::all_of(weights.begin(), weights.end(), [](double w) { return w == 0; })) weights.assign(weights.size(), 1.0);
  // The plan counts request lines, not saves, so a stay's share is a number of lines which the
  // loop below splits into saves.
  const std::vector<i64> perStay = share(plan_.requests, weights);
  const Weighted size({0.4, 0.3, 0.2, 0.1});  // lines of a save, one to four
  for (size_t i = 0; i < stays_.size(); ++i) {
    const Stay& s = stays_[i];
    const i64 from = s.in + 10 * kMinute;
    // Admissions are charged until they leave, visits within their first four hours.
    const i64 to = s.admission ? s.end(now_) : std::min(s.end(now_), s.in + 4 * kHour);
    // Drawn once per stay, so all saves of a visit are either paid in cash or charged. Admissions
    // and company accounts never pay cash here.
    const bool cash = !s.admission && s.company < 0 && rng.chance(0.6);
    for (i64 left = perStay[i]; left > 0;) {
      // The draw gives 0 to 3, hence the 1. The last save takes what is left: with 2 lines to go
      // and a draw of 4, it gets 2.
      const int n = int(std::min<i64>(left, 1 + size(rng)));
      Save sv;
      // A stay that began minutes ago can have `from` in the future, and within then returns it
      // unchanged; the limit brings it back to the present.
      sv.at = std::min(within(rng, from, to), now_);
      sv.stay = int(i);
      sv.lines = n;
      sv.cash = cash;
      sv.staff = rng.pick(cat_.therapists);
      saves_.push_back(sv);
      left -= n;
    }
  }
  // Sorted before slips and lines are given out below, so that slip and request numbers rise with
  // time.
  std::sort(saves_.begin(), saves_.end(), [](const Save& a, const Save& b) { return a.at != b.at ? a.at < b.at : a.stay < b.stay; });

  // What is asked for: therapy on the wards, equipment by the day and blood gases in intensive
  // care, exams for the out-patients; an exam no longer offered only in the older years.
  std::array<Weighted, 8> examDraws;
  // One table per combination, prepared ahead instead of for each line: bit 1 is an admission, bit
  // 2 intensive care, bit 4 a save from the older years. The lookup below builds its index from
  // the same bits.
  for (int kind = 0; kind < 8; ++kind) {
    const bool admission = kind & 1, intensive = kind & 2, oldRates = kind & 4;
    std::vector<double> w;
    for (const Exam& x : cat_.exams) {
      const double v = x.rental     ? (intensive   ? 3
                                       : admission ? 0.3
                                                   : 0)
                       : x.bloodGas ? (intensive   ? 6
                                       : admission ? 3
                                                   : 0.5)
                       : x.therapy  ? (admission ? 5 : 1)
                                    : (admission ? 2 : 4);
      // An exam out of use has weight 0 unless the save is more than two years old.
      w.push_back(x.inactive && !oldRates ? 0 : v);
    }
    examDraws[size_t(kind)] = Weighted(w);
  }
  for (Save& sv : saves_) {
    const Stay& s = stays_[size_t(sv.stay)];
    sv.slip = sv.cash ? nextCashSlip_++ : nextSlip_++;
    // Taken before the lines are appended; with `lines` it marks the save's stretch of lines_.
    sv.firstLine = int(lines_.size());
    const bool intensive = s.admission && room(s)->intensive();
    const bool oldRates = sv.at < now_ - 2 * 365 * kDay;
    const Weighted& examDraw = examDraws[size_t((s.admission ? 1 : 0) | (intensive ? 2 : 0) | (oldRates ? 4 : 0))];
    for (int k = 0; k < sv.lines; ++k) {
      Line l;
      // The index comes from the position in memory, so saves_ must not grow inside this loop.
      l.save = int(&sv - saves_.data());
      const double r = rng.uniform();
      // The first line is always the department's own (PA), which makeOrders depends on when it
      // links an order to it. The others are PA in 78 per cent, then PH 9, CS 7 and MD 6.
      l.revenue = k == 0 || r < 0.78 ? Rev::PA : r < 0.87 ? Rev::PH : r < 0.94 ? Rev::CS : Rev::MD;
      if (l.revenue == Rev::PA) {
        l.item = examDraw(rng);
        const Exam& x = cat_.exams[size_t(l.item)];
        // Equipment by the day; the bedside treatments given several times; a procedure once.
        l.quantity = x.rental ? double(rng.between(1, 5)) : x.therapy && x.outpatient < 1000 ? double(rng.between(1, 4)) : 1.0;
        // The rate already depends on room class, HMO and in- or out-patient; the amount is for
        // the whole quantity.
        l.amount = cents(examRate(x, s) * l.quantity);
        l.stat = rng.chance(x.bloodGas ? 0.3 : 0.04);
        // Revoked now and then; closed with a result, but for the last two days' work.
        const bool recent = sv.at > now_ - 2 * kDay;
        // 1.5 per cent are revoked. Of the rest 95 per cent have a result, or half when the save
        // is under two days old. Lines of medicines, supplies and fees skip this and keep the
        // default X.
        l.status = rng.chance(0.015) ? "R" : rng.chance(recent ? 0.5 : 0.95) ? "W" : "X";
        // A result follows 20 minutes to 6 hours 20 minutes after the save, and never later than
        // now.
        if (*l.status == 'W') l.resultAt = std::min(now_, sv.at + 20 * kMinute + rng.below(6 * kHour));
      } else if (l.revenue == Rev::MD) {
        // The fee goes to the doctor of the stay, so `item` is here an index into the doctors. The
        // amount is a round hundred from 500 to 3500.
        l.item = s.doctor;
        l.amount = double(rng.between(5, 35) * 100);
      } else {
        // Index and vector must match: whoever reads this line has to choose between pharmacy and
        // supplies by `revenue` in the same way.
        const std::vector<Item>& items = l.revenue == Rev::PH ? cat_.pharmacy : cat_.supplies;
        l.item = int(rng.below(i64(items.size())));
        l.quantity = double(rng.between(1, 4));
        const Item& it = items[size_t(l.item)];
        l.amount = cents((s.admission ? it.priceIn : it.priceOut) * l.quantity);
      }
      lines_.push_back(l);
    }
  }
}

// Station orders: two in three of the in-patients' department saves answer one (the order came a
// few minutes to two hours before); the rest go to the laboratory, radiology and others.
void Hospital::makeOrders() {
  Rng rng(0x0DE5);
  for (const Save& sv : saves_) {
    const Stay& s = stays_[size_t(sv.stay)];
    // The planned number of orders is a ceiling: once it is reached, later saves remain without
    // one.
    if (!s.admission || i64(orders_.size()) >= plan_.nurseOrders || !rng.chance(0.66)) continue;
    const int line = sv.firstLine;  // always the department's own exam or therapy
    // The order lies 5 minutes to 2 hours before the save, but at least a minute after the
    // admission.
    orders_.push_back({std::max(s.in + kMinute, sv.at - 5 * kMinute - rng.below(115 * kMinute)), sv.stay, line, 0});
  }
  // The rest of the plan has ref -1. The visit weight of 0 keeps visits out, and writeOrders
  // depends on it, since it reads the station from the room of the stay.
  makeEvents(orders_, plan_.nurseOrders - i64(orders_.size()), 1.0, 1.0, 0.0);
  std::sort(orders_.begin(), orders_.end());
  // The link back can be set only after sorting, because Line::order holds the final position.
  // writeRequests and writeOrders both turn that position into the same NC- number.
  for (size_t i = 0; i < orders_.size(); ++i)
    if (orders_[i].ref >= 0) lines_[size_t(orders_[i].ref)].order = int(i);
  makeEvents(logBook_, plan_.logBook, 0.5, 1.0, 0.1);
  std::sort(logBook_.begin(), logBook_.end());
}

// `total` events spread over the stays, in proportion to an admission's days (a visit counts
// `visitWeight`), each at a moment within its stay.
void Hospital::makeEvents(std::vector<Event>& out, i64 total, double admissionWeight, double perDay, double visitWeight) {
  if (total <= 0) return;
  // The number mixes in the size of `out` and the total, so that calls for different lists do not
  // repeat the same draws.
  Rng rng(0xE7E + out.size() + std::uint64_t(total));
  std::vector<double> weights;
  // With weights of 2.0 and 2.5 per day, as the ledger uses, a four-day admission counts 12
  // against 1 for a visit.
  for (const Stay& s : stays_) weights.push_back(s.admission ? admissionWeight + perDay * double(s.end(now_) - s.in) / kDay : visitWeight);
  const std::vector<i64> perStay = share(total, weights);
  for (size_t i = 0; i < stays_.size(); ++i) {
    const Stay& s = stays_[i];
    // Events of a visit fall in its first three hours even when it was never closed; otherwise an
    // open visit of years ago would still gather events.
    const i64 to = s.admission ? s.end(now_) : std::min(s.end(now_), s.in + 3 * kHour);
    for (i64 k = 0; k < perStay[i]; ++k) out.push_back({std::min(now_, within(rng, s.in, to)), int(i), -1, 0});
  }
}

// Stored in Event::kind and so part of the sort order: kCharge must stay below kCancel. The 0 of
// kCharge is also what makeEvents leaves behind.
enum LedgerKind { kCharge = 0, kCancel = 1, kIssue = 2, kRoomBoard = 3, kOther = 4 };

// The bills: what the department's saves charged (and took back on revoking), room and board
// for every night in the house, and the other departments' charges and the credits; medicines
// and supplies also leave the stock card.
void Hospital::makeLedger() {
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& l = lines_[i];
    const Save& sv = saves_[size_t(l.save)];
    // A cash save was paid with its receipt and leaves no trace in the ledger, neither a bill nor
    // a stock issue.
    if (sv.cash) continue;
    // The department's medicines and supplies become stock issues, which writeLedger puts on the
    // stock card without a bill row.
    if (l.revenue == Rev::PH || l.revenue == Rev::CS) {
      ledger_.push_back({sv.at, sv.stay, int(i), kIssue});
      continue;
    }
    ledger_.push_back({sv.at, sv.stay, int(i), kCharge});
    // The charge stays and a second event takes it back an hour later, or now if the hour is not
    // over.
    if (*l.status == 'R') ledger_.push_back({std::min(now_, sv.at + kHour), sv.stay, int(i), kCancel});
  }
  // Issues are left out because the plan counts bill rows and an issue makes none.
  const i64 charged = i64(std::count_if(ledger_.begin(), ledger_.end(), [](const Event& e) { return e.kind != kIssue; }));
  i64 left = std::max<i64>(0, plan_.bills - charged);
  std::vector<Event> nights;
  for (size_t i = 0; i < stays_.size(); ++i) {
    const Stay& s = stays_[i];
    if (!s.admission) continue;
    // One charge for each midnight spent in the house: in on the 1st at 10:00 and out on the 3rd
    // at 12:00 gives two, dated 0:05 on the 2nd and the 3rd. Leaving on the day of arrival gives
    // none.
    for (i64 night = dayStart(s.in) + kDay; night <= s.end(now_); night += kDay)
      nights.push_back({night + 5 * kMinute, int(i), -1, kRoomBoard});
  }
  // When the plan has no room for all the nights, those of the earliest admissions are kept, as
  // the list runs stay by stay.
  if (i64(nights.size()) > left) nights.resize(size_t(left));
  left -= i64(nights.size());
  ledger_.insert(ledger_.end(), nights.begin(), nights.end());
  const size_t from = ledger_.size();
  makeEvents(ledger_, left, 2.0, 2.5, 1.0);
  // The new events still have kind 0, which is kCharge, and ref -1. Without this mark writeLedger
  // would look up line -1. It has to come before the sort, while they still stand together at the
  // end.
  for (size_t i = from; i < ledger_.size(); ++i) ledger_[i].kind = kOther;
  std::sort(ledger_.begin(), ledger_.end());
}

// ---- Writing.

const char* const kActivity[] = {
    "Open Request Entry Form; ", "Click Save; ", "Open List of Patient Form; ", "Exit List of Patient Form; ",
    "Open Result Entry Form; ", "Click Process; ", "Click Clear; ", "Open Cash Patient Listing Form; ",
    "Exit Cash Patient Listing Form; ", "Open Walk-In Patient Form; ", "Exit Walk-In Patient Form; ", "Click Print; ",
    "Open Daily Report; ", "Click Close; ",
};
const char* const kDiagnoses[] = {
    "COMMUNITY-ACQUIRED PNEUMONIA, MODERATE RISK", "COPD IN ACUTE EXACERBATION", "BRONCHIAL ASTHMA IN ACUTE EXACERBATION",
    "PULMONARY TUBERCULOSIS", "ACUTE RESPIRATORY FAILURE", "PLEURAL EFFUSION, RIGHT", "LUNG MASS, LEFT UPPER LOBE",
    "OBSTRUCTIVE SLEEP APNEA", "PRE-OPERATIVE EVALUATION", "BRONCHIECTASIS",
};

void Hospital::writeReference() {
  // What the department's counters hand out next follows the generated slips and walk-ins.
  conn_.Execute(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoSlip SET ChargeSlip = %1").arg(nextSlip_));
  // Lines took the numbers from kFirstRequest on, one each, so this is the first free one.
  conn_.Execute(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoRequestNum SET RequestNum = %1").arg(kFirstRequest + i64(lines_.size())));
  conn_.Execute("DELETE FROM PATIENT_DATA..tbLastWalkInNum");
  // Unlike the two counters above, this table holds the last number given, not the next: 30
  // walk-ins leave W10030.
  const i64 last = kFirstWalkIn + plan_.walkIns - 1;
  conn_.Execute(QStringLiteral("INSERT INTO PATIENT_DATA..tbLastWalkInNum (lastopd, transnum) VALUES ('W%1', '%1')").arg(last));
}

void Hospital::writePatients() {
  BulkInsert master(
      conn_, "PATIENT_DATA", "tbMaster",
      "HospNum,LastName,FirstName,MiddleName,Sex,BirthDate,CivilStatus,HouseStreet,Barangay,ZipCode,Town,Province,SeniorCitizen");
  static const char* const streets[] = {
      "MABINI ST.", "RIZAL AVE.", "BONIFACIO ST.", "LUNA ST.", "BURGOS ST.", "DEL PILAR ST.", "AGUINALDO HWY.", "MAGSAYSAY BLVD.",
      "SAMPAGUITA ST.", "ACACIA LANE", "KAMIAS RD.", "P. GOMEZ ST.",
  };
  static const char* const barangays[] = {
      "BRGY. SAN ROQUE", "POBLACION", "BRGY. STO. NI\u00D1O", "BRGY. BAGONG SILANG", "BRGY. MALATE", "BRGY. SAN ISIDRO",
      "BRGY. STA. LUCIA", "BRGY. MOLINO III", "BRGY. ZAPOTE", "BRGY. PINYAHAN", "BRGY. DOLORES", "BRGY. BEL-AIR",
  };
  for (size_t i = 0; i < patients_.size(); ++i) {
    const Patient& p = patients_[i];
    const Town& t = cat_.towns[size_t(p.town)];
    const int street = p.street;
    // Multiples of 5 give a block and lot, other multiples of 7 a purok, the rest a street. 1234
    // becomes "35 BURGOS ST.": 1234 % 300 + 1 is 35 and 1234 / 300 is 4, the fifth street. The
    // barangay is 1234 / 7 % 12 = 8, the ninth.
    const std::string house = street % 5 == 0   ? "BLK " + num(street % 40 + 1) + " LOT " + num(street / 40 % 30 + 1)
                              : street % 7 == 0 ? "PUROK " + num(street % 9 + 1)
                                                : num(street % 300 + 1) + " " + streets[size_t(street / 300) % std::size(streets)];
    // The number comes from the position in patients_, the same that Stay::patient holds, so the
    // other tables find this row.
    master.row(hospNum(int(i)), Surname(p.name.last), FirstName(p.name), p.name.middle >= 0 ? Surname(p.name.middle) : nullptr,
               p.name.female ? "F" : "M", At{p.birth}, std::string(1, p.civil), house, barangays[size_t(street / 7) % std::size(barangays)],
               t.zip, t.town, t.province, age(p.birth, now_) >= 60);
  }
  made_.patients = master.rows();
}

void Hospital::writeStays() {
  Rng rng(0x5A7);
  // Four loads are open side by side. That works on a server too, since a BulkInsert gathers its
  // rows in memory and sends them as one complete COPY.
  BulkInsert admissions(
      conn_, "PATIENT_DATA", "tbPatient",
      "IdNum,HospNum,AdmDate,DcrDate,BillingDate,RoomID,AccountNum,AccountNum1,DoctorID1,PHICNum,LateCharges,Weight,Height");
  BulkInsert extension(conn_, "PATIENT_DATA", "tbPatient2", "IdNum,AdmissionTypeID,SpecialPatient,Askcashbasis,okeykvd,okeycs");
  BulkInsert visits(conn_, "PATIENT_DATA", "tbOutPatient",
                    "IdNum,HospNum,AdmDate,DcrDate,BillingDate,AccountNum,HosPlan,Corvida,ERNum,OPDStatus,DoctorID1,PHICNum,LateCharges");
  BulkInsert visitExtension(conn_, "PATIENT_DATA", "tbOutPatient2", "IdNum,AccountNum,AskCashbasis");
  int er = 0;
  for (const Stay& s : stays_) {
    const std::string id = idNum(s), acct = account(s);
    // Twelve digits: the fixed 19 and ten drawn ones, padded with zeros.
    const std::string phic = s.phic ? serial("19", rng.below(10000000000LL), 10) : std::string();
    const std::string& doctor = cat_.doctors[size_t(s.doctor)].id;
    if (s.admission) {
      const Patient& p = patients_[size_t(s.patient)];
      const bool child = age(p.birth, s.in) < 13;
      const double weight = child ? 8 + rng.uniform() * 30 : 45 + rng.uniform() * 40;
      const double height = child ? 70 + rng.uniform() * 70 : 148 + rng.uniform() * 35;
      admissions.row(id, hospNum(s.patient), At{s.in}, At{s.out}, At{s.billed}, room(s)->id, acct, acct, doctor, orNull(phic),
                     rng.chance(0.05), std::round(weight), std::round(height));
      const double t = rng.uniform();
      const bool discharged = s.out >= 0;
      // Rate class 5 is F, the half-rate beds of the wards. The last two flags are set for
      // everyone discharged and for about three in ten of those still in the house.
      extension.row(id,
                    t < 0.01   ? "9"
                    : t < 0.03 ? "QZ"
                               : nullptr,
                    room(s)->rateClass == 5 ? 1 : 0, s.cashBasis, discharged || rng.chance(0.3) ? 1 : 0,
                    discharged || rng.chance(0.3) ? 1 : 0);
    } else {
      const double plan = rng.uniform();
      // The counter moves only when a number is given, so the ER numbers have no gaps.
      const std::string erNum = rng.chance(0.08) ? serial("ER-", ++er, 5) : std::string();
      visits.row(id, hospNum(s.patient), At{s.in}, At{s.out}, At{s.billed}, acct,
                 plan < 0.03   ? "C"
                 : plan < 0.05 ? "I"
                               : nullptr,
                 rng.chance(0.01), orNull(erNum), s.revoked ? "R" : nullptr, doctor, orNull(phic), false);
      visitExtension.row(id, acct, s.cashBasis);
    }
    // Adds 1 for an admission without discharge; an open visit does not count as in the house.
    made_.inHouse += s.admission && s.out < 0;
  }
  made_.admissions = admissions.rows();
  made_.visits = visits.rows();
}

void Hospital::writeRequests() {
  Rng rng(0x4E9);
  BulkInsert requests(conn_, "CLINICAL_AREA", "tbPulmoMaster",
                      "RequestNum,HospNum,IdNum,ItemID,Amount,DoctorID,PatientType,RefNum,UserID,NurseRequestNum,FormType,Quantity,"
                      "ClassFlag,RevenueID,Stat,Remarks,DoctorName,TransDate,RequestStatus,ReasonCancellation,Printed");
  static const char* const remarks[] = {
      "", "", "", "", "", "", "PLEASE DO AT BEDSIDE", "PATIENT ON O2 2 LPM", "FOR PRE-OP CLEARANCE", "PATIENT'S OWN NEBULE",
  };
  static const char* const reasons[] = {
      "DOUBLE ENTRY FROM THE STATION", "PATIENT REFUSED", "DOCTOR CANCELLED THE ORDER", "PATIENT TRANSFERRED TO ANOTHER HOSPITAL",
  };
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& l = lines_[i];
    const Save& sv = saves_[size_t(l.save)];
    const Stay& s = stays_[size_t(sv.stay)];
    const Doctor& doctor = cat_.doctors[size_t(s.doctor)];
    const std::string slip = slipOf(sv);
    // Position plus one, exactly as writeOrders numbers its rows; the two must change together.
    const std::string order = l.order >= 0 ? serial("NC-", l.order + 1) : std::string();
    std::string item, form;
    // The revenue decides which vector the index belongs to. Just exams have a form type, and for
    // the others the empty text goes in as Null.
    if (l.revenue == Rev::PA) {
      item = cat_.exams[size_t(l.item)].id;
      form = cat_.exams[size_t(l.item)].formType;
    } else if (l.revenue == Rev::MD) {
      item = cat_.doctors[size_t(l.item)].id;
    } else {
      item = (l.revenue == Rev::PH ? cat_.pharmacy : cat_.supplies)[size_t(l.item)].id;
    }
    const bool printed = sv.at < now_ - kDay ? rng.chance(0.8) : rng.chance(0.3);
    requests.row(num(kFirstRequest + i64(i)), hospNum(s.patient), idNum(s), item, l.amount, doctor.id, s.admission ? "I" : "O", slip,
                 staff(sv.staff).id, orNull(order), orNull(form), l.quantity, l.revenue == Rev::PA ? "0" : "1", revenueCode(l.revenue),
                 l.stat ? "Y" : "N", rng.pick(remarks), doctor.name, At{sv.at}, l.status, *l.status == 'R' ? rng.pick(reasons) : nullptr,
                 printed ? "Y" : nullptr);
  }
  made_.requests = requests.rows();
}

void Hospital::writeResults() {
  Rng rng(0x7E5);
  std::vector<Event> done;
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].resultAt >= 0) done.push_back({lines_[i].resultAt, -1, int(i), 0});
  // Rows go in by the time of the result, not of the request, as they would have been entered.
  std::sort(done.begin(), done.end());
  BulkInsert results(conn_, "CLINICAL_AREA", "tbPulmoResult",
                     "RequestNum,Interpretation,Result0,Result1,Result2,Result3,Result4,Result5,Result6,Result7,Result8,Result9,"
                     "HospNum,IdNum,ItemID,TransDate,ResultDate,PatientType,UserID,DoctorID,Pulmonologist,Diagnosis");
  static const char* const gases[] = {
      "NORMAL ACID-BASE BALANCE, ADEQUATE OXYGENATION", "ACUTE RESPIRATORY ACIDOSIS WITH MODERATE HYPOXEMIA",
      "PARTIALLY COMPENSATED RESPIRATORY ACIDOSIS", "RESPIRATORY ALKALOSIS WITH MILD HYPOXEMIA", "COMPENSATED METABOLIC ACIDOSIS",
      "UNCOMPENSATED METABOLIC ACIDOSIS WITH HYPOXEMIA",
  };
  static const char* const lungs[] = {
      "NORMAL SPIROMETRY", "MILD OBSTRUCTION", "MODERATE OBSTRUCTION WITH SIGNIFICANT BRONCHODILATOR RESPONSE",
      "MILD RESTRICTIVE PATTERN", "PEAK FLOW 68% OF PREDICTED, MODERATE OBSTRUCTION", "PEAK FLOW 85% OF PREDICTED",
  };
  static const char* const treatments[] = {
      "TOLERATED THE PROCEDURE WELL", "DONE, SECRETIONS SUCTIONED", "DONE, IMPROVED AIR ENTRY", "WHEEZES DECREASED AFTER TREATMENT",
      "PATIENT REFUSED THE SECOND DOSE",
  };
  char b[10][16];
  // Returns a pointer into buffer k, so k must be used once per result. The texts last until the
  // next round overwrites them, which is enough because a row's values are copied when it is
  // bound.
  auto fixed = [&](int k, double v, int places) {
    std::snprintf(b[k], sizeof b[k], "%.*f", places, v);
    return static_cast<const char*>(b[k]);
  };
  for (const Event& e : done) {
    const Line& l = lines_[size_t(e.ref)];
    const Save& sv = saves_[size_t(l.save)];
    const Stay& s = stays_[size_t(sv.stay)];
    const Exam& x = cat_.exams[size_t(l.item)];
    // What a kind of exam does not fill stays a null pointer and is written as Null, unlike the
    // empty text the blood gas form uses for two of its fields.
    const char* r[10] = {};
    const char* interpretation;
    if (x.bloodGas) {
      r[0] = rng.chance(0.3) ? fixed(0, double(rng.between(35, 55) * 10), 0) : "";
      r[1] = fixed(1, double(rng.between(12, 32)), 0);
      static const int oxygen[] = {21, 28, 32, 40, 50, 60, 100};
      r[2] = fixed(2, double(rng.pick(oxygen)), 0);
      r[3] = "";
      r[4] = fixed(4, rng.normal(7.39, 0.06), 2);
      r[5] = fixed(5, rng.normal(42, 9), 0);
      r[6] = fixed(6, rng.normal(80, 15), 0);
      r[7] = fixed(7, rng.normal(24, 3), 1);
      r[8] = fixed(8, rng.normal(0, 3), 1);
      // The normal draw around 94 can pass 100, which a percentage must not.
      r[9] = fixed(9, std::min(100.0, rng.normal(94, 3)), 0);
      interpretation = rng.pick(gases);
    } else if (x.formType == "B") {
      r[0] = fixed(0, rng.normal(3.0, 0.7), 2);
      r[1] = fixed(1, rng.normal(2.3, 0.6), 2);
      r[2] = fixed(2, rng.normal(76, 10), 0);
      interpretation = rng.pick(lungs);
    } else {
      r[0] = fixed(0, double(rng.between(86, 96)), 0);  // saturation before and after
      r[1] = fixed(1, double(rng.between(92, 99)), 0);
      r[2] = fixed(2, double(rng.between(16, 30)), 0);  // respiratory rate before and after
      r[3] = fixed(3, double(rng.between(14, 24)), 0);
      interpretation = rng.pick(treatments);
    }
    // One of the first five doctors, or of all when there are fewer, so a small group reads the
    // results.
    const std::string pulmonologist = cat_.doctors[size_t(rng.below(std::min<i64>(5, i64(cat_.doctors.size()))))].id;
    results.row(num(kFirstRequest + e.ref), interpretation, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], hospNum(s.patient),
                idNum(s), x.id, At{sv.at}, At{l.resultAt}, s.admission ? "I" : "O", staff(sv.staff).id, cat_.doctors[size_t(s.doctor)].id,
                pulmonologist, rng.chance(0.4) ? rng.pick(kDiagnoses) : nullptr);
  }
  made_.results = results.rows();
}

void Hospital::writeOrders() {
  Rng rng(0x0D7);
  BulkInsert orders(conn_, "STATION", "tbNurseCommunicationFile",
                    "RequestNum,HospNum,IdNum,PatientType,RevenueID,ItemID,Description,Quantity,Amount,DoctorID,RequestDate,RequestBy,"
                    "StationID,Remarks,RecordStatus,ReferenceNum,Printed");
  static const char* const remarks[] = {
      "", "", "", "STAT ABG, INTUBATED", "CPT EVERY 8 HOURS", "DESATURATION AT 88%", "COPIOUS SECRETIONS",
      "PRE-OP PULMONARY EVALUATION", "PATIENT'S OWN REQUEST", "FOR NEBULIZATION Q6H",
  };
  for (size_t i = 0; i < orders_.size(); ++i) {
    const Event& e = orders_[i];
    const Stay& s = stays_[size_t(e.stay)];
    const std::string number = serial("NC-", i64(i) + 1);
    // Safe to take from the room, as orders are made for admissions alone.
    const std::string& station = room(s)->station;
    const std::string nurse = NurseName(rng);
    // Exam, quantity, amount and status are copied from the request line, so the order and the
    // request it led to agree.
    if (e.ref >= 0) {
      // The order the department's save answered.
      const Line& l = lines_[size_t(e.ref)];
      const Save& sv = saves_[size_t(l.save)];
      const Exam& x = cat_.exams[size_t(l.item)];
      const std::string slip = slipOf(sv);
      orders.row(number, hospNum(s.patient), idNum(s), "I", "PA", x.id, nullptr, l.quantity, l.amount, cat_.doctors[size_t(s.doctor)].id,
                 At{e.at}, nurse, station, rng.pick(remarks), l.status, *l.status == 'R' ? nullptr : slip.c_str(), "Y");
      continue;
    }
    // Orders of the last hours of patients still in the house wait, some of them for the
    // department; a few were revoked.
    const bool waiting = s.out < 0 && e.at > now_ - 4 * kHour;
    // A waiting order has no status, written as Null or as an empty text in equal parts, so
    // readers meet both forms.
    const char* status = waiting ? (rng.chance(0.5) ? nullptr : "") : rng.chance(0.04) ? "R" : rng.chance(0.15) ? "W" : "X";
    Service sv = rng.pick(kServices);
    if (waiting && rng.chance(0.4)) {
      const Exam& x = rng.pick(cat_.exams);
      // The pointer leads into the catalogue's own text, which outlives this row. The missing
      // description is written as Null.
      sv = {"PA", x.id.c_str(), nullptr, examRate(x, s)};
    }
    // The pointer is tested before it is read, because a waiting order may have none. Waiting and
    // revoked orders get no reference.
    const std::string reference = status && *status && *status != 'R' ? serial(std::string(sv.revenue) + "-", i64(i) + 1) : std::string();
    orders.row(number, hospNum(s.patient), idNum(s), "I", sv.revenue, sv.id, sv.description, 1.0, sv.price,
               cat_.doctors[size_t(s.doctor)].id, At{e.at}, nurse, station, rng.pick(remarks), status, orNull(reference),
               waiting           ? nullptr
               : rng.chance(0.5) ? "P"
                                 : "Y");
  }
  made_.nurseOrders = orders.rows();
}

void Hospital::writeLogBook() {
  Rng rng(0x10B);
  BulkInsert book(conn_, "STATION", "tbNurseLogBook",
                  "RequestNum,HospNum,IdNum,PatientType,RevenueID,ItemID,Description,Quantity,Amount,Frequency,DoctorID,RequestDate,"
                  "RequestBy,Remarks,DepartmentID,GenericFlag,PackageID,RecordStatus,ReferenceNum,ProcessBy,ProcessDate,ResultBy,"
                  "ResultDate,RequestPrintedBy,RequestPrintDate");
  static const char* const frequencies[] = {"Q6H", "Q8H", "Q12H", "OD", "BID", "TID", "PRN", "STAT"};
  static const char* const packages[] = {"PKG-PREOP", "PKG-ASTHMA", "PKG-COPD", "PKG-SLEEP"};
  for (size_t i = 0; i < logBook_.size(); ++i) {
    const Event& e = logBook_[i];
    const Stay& s = stays_[size_t(e.stay)];
    const double r = rng.uniform();
    // The limits are cumulative: PH 45 per cent, CS 25, LB 12, PA 10, XR 5 and OX 3.
    const char* revenue = r < 0.45 ? "PH" : r < 0.70 ? "CS" : r < 0.82 ? "LB" : r < 0.92 ? "PA" : r < 0.97 ? "XR" : "OX";
    // A view compares the letters; == on the bare pointers would compare addresses.
    const std::string_view dept = revenue;
    std::string item, description;
    double price = 0;
    bool generic = false;
    if (dept == "PH" || dept == "CS") {
      const Item& it = rng.pick(dept == "PH" ? cat_.pharmacy : cat_.supplies);
      item = it.id, description = it.name, price = it.priceIn, generic = it.generic;
    } else if (dept == "PA") {
      const Exam& x = rng.pick(cat_.exams);
      item = x.id, price = examRate(x, s);
    } else {
      const Service& sv = serviceOf(rng, dept);
      item = sv.id, description = sv.description, price = sv.price;
    }
    const double quantity = double(rng.between(1, 4));
    const bool package = dept == "PA" && rng.chance(0.08);
    const bool waiting = s.out < 0 && e.at > now_ - 3 * kHour;
    const bool revoked = !waiting && rng.chance(0.03);
    // Laboratory and radiology always end in a result unless waiting or revoked, the department in
    // six of ten cases, and medicines, supplies and oxygen never.
    const bool resulted = !waiting && !revoked && (dept == "LB" || dept == "XR" || (dept == "PA" && rng.chance(0.6)));
    const char* status = waiting ? (rng.chance(0.5) ? nullptr : "") : revoked ? "R" : resulted ? "W" : "X";
    // The -1 travels on into At{processed} and becomes Null there; the same goes for the two
    // moments below.
    const i64 processed = waiting || revoked ? -1 : std::min(now_, e.at + 10 * kMinute + rng.below(80 * kMinute));
    // `resulted` excludes waiting and revoked entries, so `processed` is a real moment whenever it
    // is used here.
    const i64 resultAt = resulted ? std::min(now_, processed + 30 * kMinute + rng.below(5 * kHour)) : -1;
    // Package requests are printed for the department; only the last day's few wait for it.
    const bool printed = !waiting && (package ? (e.at < now_ - kDay || rng.chance(0.5)) : rng.chance(0.5));
    const i64 printedAt = printed ? std::min(now_, e.at + 5 * kMinute + rng.below(2 * kHour)) : -1;
    const std::string reference = processed >= 0 ? serial(std::string(revenue) + "-", i64(i) + 1) : std::string();
    const std::string& user = staff(rng.pick(cat_.nurses)).id;
    const std::string& processor = staff(rng.pick(dept == "PA" ? cat_.therapists : cat_.clerks)).id;
    const std::string& printer = staff(rng.pick(cat_.therapists)).id;
    // A visit has no room, so the test for an admission must stay in front of the station look-up.
    // Visits and packages go to department PA instead.
    book.row(serial("NR-", i64(i) + 1), hospNum(s.patient), idNum(s), s.admission ? "I" : "O", revenue, item, orNull(description), quantity,
             cents(price * quantity), rng.pick(frequencies), cat_.doctors[size_t(s.doctor)].id, At{e.at}, user,
             rng.chance(0.8) ? "" : "PATIENT'S OWN SUPPLY", s.admission && !package ? room(s)->station.c_str() : "PA", generic ? "1" : "0",
             package ? rng.pick(packages) : nullptr, status, orNull(reference), processed >= 0 ? processor.c_str() : nullptr, At{processed},
             resultAt >= 0 ? processor.c_str() : nullptr, At{resultAt}, printed ? printer.c_str() : nullptr, At{printedAt});
  }
  made_.logBook = book.rows();
}

void Hospital::writeLedger() {
  Rng rng(0xB11);
  BulkInsert bills(conn_, "BILLING", "tbBillDailyBill",
                   "PatientType,IdNum,HospNum,TransDate,RefNum,RevenueID,ItemID,Description,Quantity,Amount,LocationID,RoomID,DrCr,LGRP,"
                   "hemorequest,BillStatus,Markup,DoctorID,DoctorName,UserID,Remarks");
  BulkInsert stock(conn_, "INVENTORY", "tbInvStockCard",
                   "HospNum,IdNum,ItemID,TransDate,RefNum,Quantity,UnitCost,Amount,UserID,Dosage,Remarks,LocationID,DoctorID,RoomID,"
                   "Discount,RevenueID,StockCardRevenueID,RequestNum,LotNo,ExpiryDate,Generic,TransType,Balance,PostedDate");
  static const char* const dosages[] = {"1 NEB Q6H", "1 NEB Q8H", "1 TAB OD", "1 TAB BID", "PRN", "1 AMP STAT", "2 PUFF BID"};
  // Each department numbers its slips; the cashier's receipts run in a range of their own.
  std::array<i64, 8> series{};
  // Receipts with the prefix OR- come from three places. Cash saves count from 1, these payments
  // from 3000001 and the walk-ins' receipts from 5000001, which keeps them apart as long as no
  // range runs into the next.
  series[3] = 3000000;
  // Each call uses up a number, so it must be made once per slip. Slot 7 is shared by the
  // remaining services: an LB- slip may be 1 and the XR- slip after it 2.
  auto ref = [&](const std::string& prefix, int k) { return serial(prefix, ++series[size_t(k)]); };

  auto issue = [&](const Stay& s, i64 at, const Item& it, double quantity, double amount, const std::string& refNum,
                   const std::string& user, const char* requestNum) {
    // Null for a visit, and the room column then stays Null.
    const Room* r = room(s);
    const std::string lot = serial("L", rng.between(1, 99999), 5);
    // The unit cost is taken as 70 per cent of the in-patient price, for visits too. The expiry
    // date lies one to three years after the issue.
    stock.row(hospNum(s.patient), idNum(s), it.id, At{at}, refNum, quantity, cents(it.priceIn * 0.7), amount, user, rng.pick(dosages), "",
              it.location, cat_.doctors[size_t(s.doctor)].id, r ? r->id.c_str() : nullptr, 0.0, it.revenue, it.revenue, requestNum, lot,
              At{dayStart(at) + rng.between(365, 3 * 365) * kDay}, it.generic ? "Y" : "N", "O", nullptr, At{at});
  };

  for (const Event& e : ledger_) {
    const Stay& s = stays_[size_t(e.stay)];
    const Room* r = room(s);
    const char* type = s.admission ? "I" : "O";
    const std::string id = idNum(s), hosp = hospNum(s.patient);
    const Company* company = s.company >= 0 ? &cat_.companies[size_t(s.company)] : nullptr;
    // The percentage of the company, by admission or visit, and 0 for a patient's own account.
    const double markup = company ? (s.admission ? company->markupIn : company->markupOut) : 0.0;
    const char* roomId = r ? r->id.c_str() : nullptr;
    const Doctor& doctor = cat_.doctors[size_t(s.doctor)];
    const std::string& clerk = staff(rng.pick(cat_.clerks)).id;
    // These three kinds carry a line in `ref`; the two others have -1 there and must not get into
    // this branch.
    if (e.kind == kCharge || e.kind == kCancel || e.kind == kIssue) {
      const Line& l = lines_[size_t(e.ref)];
      const Save& sv = saves_[size_t(l.save)];
      const std::string slip = slipOf(sv);
      const std::string& user = staff(sv.staff).id;
      if (e.kind == kIssue) {
        const Item& it = (l.revenue == Rev::PH ? cat_.pharmacy : cat_.supplies)[size_t(l.item)];
        // The temporary text of the request number lives until the call returns, so its pointer is
        // good for exactly this use.
        issue(s, e.at, it, l.quantity, l.amount, slip, user, num(kFirstRequest + e.ref).c_str());
        continue;
      }
      const bool fee = l.revenue == Rev::MD;
      const std::string item = fee ? cat_.doctors[size_t(l.item)].id : cat_.exams[size_t(l.item)].id;
      // A cancellation repeats the charge with the sign turned, quantity -2 and amount -900
      // against 2 and 900, so the two cancel out in a sum and both remain visible.
      const double sign = e.kind == kCancel ? -1 : 1;
      const std::string remark = e.kind == kCancel ? "CANCELLED REQUEST " + num(kFirstRequest + e.ref) : std::string();
      bills.row(type, id, hosp, At{e.at}, slip, revenueCode(l.revenue), item, nullptr, sign * l.quantity, sign * l.amount, nullptr, roomId,
                e.kind == kCancel ? "C"
                : fee             ? "P"
                                  : "D",
                fee ? "P" : "H", 0, "D", 0.0, doctor.id, doctor.name, user, orNull(remark));
      continue;
    }
    if (e.kind == kRoomBoard) {
      // The room is there, because makeLedger makes these events for admissions alone.
      bills.row(type, id, hosp, At{e.at}, ref("RM-", 0), "RM", r->id, "ROOM AND BOARD - " + r->description, 1.0, r->rate, nullptr, r->id,
                "D", "H", 0, "D", markup, nullptr, nullptr, clerk, nullptr);
      continue;
    }
    // One draw divides the remaining rows: for admissions 9 per cent credits, 36 medicines and
    // supplies, 7 fees and 48 other services; for visits 10, 25, 15 and 50.
    const double x = rng.uniform();
    const bool admission = s.admission;
    // Charges of the laboratory, radiology, pharmacy and central supply, doctors' fees, and the
    // credits: discounts, payments, a health plan's approval.
    if (x < (admission ? 0.09 : 0.10)) {
      const bool senior = age(patients_[size_t(s.patient)].birth, e.at) >= 60;
      const bool plan = company && company->hmo && rng.chance(0.6);
      // The first letter tells the three credits apart in the lines below: C for a health plan, S
      // for the senior discount, P for a payment. A new code must not share a first letter.
      const char* revenue = plan ? "CP" : senior && rng.chance(0.5) ? "SS" : "PY";
      const std::string refNum = plan ? ref("HMO-", 1) : revenue[0] == 'S' ? ref("SC-", 2) : ref("OR-", 3);
      const std::string description = plan                ? company->name + " - APPROVED"
                                      : revenue[0] == 'S' ? "SENIOR CITIZEN DISCOUNT"
                                                          : "PARTIAL PAYMENT";
      // Credits are negative, in round hundreds: up to 30,000 from a health plan and up to 10,000
      // otherwise.
      const double amount = -double(rng.between(2, plan ? 300 : 100) * 100);
      bills.row(type, id, hosp, At{e.at}, refNum, revenue,
                revenue[0] == 'P'   ? "PAY"
                : revenue[0] == 'S' ? "SS1"
                                    : "HMO",
                description, 1.0, amount, nullptr, roomId, "C", "D", 0, "D", 0.0, nullptr, nullptr, clerk, nullptr);
    } else if (x < (admission ? 0.45 : 0.35)) {
      const bool pharmacy = rng.chance(admission ? 0.68 : 0.8);
      const Item& it = rng.pick(pharmacy ? cat_.pharmacy : cat_.supplies);
      const double quantity = double(rng.between(1, 6));
      // An item at 100, three of them with a markup of 10, comes to 330. The same amount and
      // reference go on the stock card, which ties the two rows together.
      const double amount = cents((admission ? it.priceIn : it.priceOut) * quantity * (1 + markup / 100));
      const std::string refNum = ref(pharmacy ? "PH-" : "CS-", pharmacy ? 4 : 5);
      bills.row(type, id, hosp, At{e.at}, refNum, it.revenue, it.id, it.name, quantity, amount, it.location, roomId, "D", "H", 0, "D",
                markup, nullptr, nullptr, clerk, nullptr);
      issue(s, e.at, it, quantity, amount, refNum, clerk, nullptr);
    } else if (x < (admission ? 0.52 : 0.50)) {
      // The name is cut at its first comma; without a comma, find returns npos and the whole name
      // is kept.
      bills.row(type, id, hosp, At{e.at}, ref("MD-", 6), "MD", doctor.id,
                doctor.name.substr(0, doctor.name.find(',')) + " - PROFESSIONAL FEE", 1.0, double(rng.between(5, 50) * 100), nullptr,
                roomId, "P", "P", 0, "D", 0.0, doctor.id, doctor.name, clerk, nullptr);
    } else {
      const Service& sv = rng.pick(kServices);
      bills.row(type, id, hosp, At{e.at}, ref(std::string(sv.revenue) + "-", 7), sv.revenue, sv.id, sv.description, 1.0,
                cents(sv.price * (1 + markup / 100)), nullptr, roomId, "D", "H", 0, "D", markup, nullptr, nullptr, clerk, nullptr);
    }
  }
  made_.bills = bills.rows();
  made_.stockCard = stock.rows();
}

// The census by station of every day of the last year: each patient in the house at the day's end.
void Hospital::writeCensus() {
  const i64 today = dayStart(now_);
  // The census covers the 365 days before today. Today is left out because it has not ended.
  const i64 from = today - kCensusDays * kDay;
  std::vector<Event> rows;
  for (size_t i = 0; i < stays_.size(); ++i) {
    const Stay& s = stays_[i];
    if (!s.admission || s.end(now_) < from) continue;
    for (i64 day = std::max(from, dayStart(s.in)); day < today; day += kDay) {
      const i64 dayEnd = day + kDay;
      // Counted when in by midnight and not gone before it: in on the 1st and out on the 3rd at
      // noon gives a row for the 1st and the 2nd, none for the 3rd.
      if (s.in < dayEnd && (s.out < 0 || s.out >= dayEnd)) rows.push_back({day, int(i), 0, 0});
    }
  }
  // In the report's order: the day, its station and room, the admission.
  std::sort(rows.begin(), rows.end(), [&](const Event& a, const Event& b) {
    if (a.at != b.at) return a.at < b.at;
    // The rows come from admissions alone, so both rooms exist.
    const Room &ra = *room(stays_[size_t(a.stay)]), &rb = *room(stays_[size_t(b.stay)]);
    if (ra.station != rb.station) return ra.station < rb.station;
    if (ra.id != rb.id) return ra.id < rb.id;
    return a.stay < b.stay;
  });
  BulkInsert census(conn_, "PATIENT_DATA", "tbAdmCensus",
                    "CensusDate,CensusKind,PatientType,StationID,RoomID,IdNum,HospNum,PatientName,Sex,Age,AdmDate,Account,DoctorID");
  for (const Event& e : rows) {
    const Stay& s = stays_[size_t(e.stay)];
    const Patient& p = patients_[size_t(s.patient)];
    const Room& r = *room(s);
    // The age is that of the census day, so a patient can be a year older in a later row of the
    // same stay.
    census.row(At{e.at}, "S", "I", r.station, r.id, idNum(s), hospNum(s.patient), FullName(p.name), p.name.female ? "F" : "M",
               age(p.birth, e.at), At{s.in}, s.company >= 0 ? cat_.companies[size_t(s.company)].name : std::string("PERSONAL"),
               cat_.doctors[size_t(s.doctor)].id);
  }
  made_.census = census.rows();
}

// The stations' discharge notices: every admission sent home in the last three months, cleared
// by the department, and some of those still in the house, ordered home today.
void Hospital::writeNotices() {
  Rng rng(0xD15);
  std::vector<Event> notices;
  for (size_t i = 0; i < stays_.size(); ++i) {
    const Stay& s = stays_[i];
    if (!s.admission) continue;
    // In these events `ref` is a flag and no index: 1 for a patient who has left, 0 for one still
    // in the house. The notice is written two to six hours before the discharge, but not before
    // the admission.
    if (s.out >= 0 && s.out >= now_ - 90 * kDay)
      notices.push_back({std::max(s.in, s.out - 2 * kHour - rng.below(4 * kHour)), int(i), 1, 0});
    else if (s.out < 0 && rng.chance(0.15))
      notices.push_back({within(rng, std::max(s.in, now_ - 5 * kHour), now_), int(i), 0, 0});
  }
  std::sort(notices.begin(), notices.end());
  BulkInsert rows(conn_, "STATION", "tbNurseDischargeNotice",
                  "IdNum,HospNum,NoticeDate,OrderedDate,DischargeNurse,Remarks,PAClearDate,PAClearBy,PAClearRemarks");
  static const char* const remarks[] = {
      "MAY GO HOME", "MAY GO HOME", "MAY GO HOME PER ATTENDING", "HOME AGAINST MEDICAL ADVICE", "TRANSFER TO ANOTHER HOSPITAL",
  };
  for (const Event& e : notices) {
    const Stay& s = stays_[size_t(e.stay)];
    const bool gone = e.ref == 1;
    // The department clears a discharged patient 20 to 110 minutes after the notice, and at the
    // latest when he leaves. For those still here three in ten are cleared so far and the others
    // are written as Null.
    const i64 cleared = gone              ? std::min(s.out, e.at + 20 * kMinute + rng.below(90 * kMinute))
                        : rng.chance(0.3) ? within(rng, e.at, now_)
                                          : -1;
    const std::string nurse = NurseName(rng);
    // The doctor's order comes up to an hour before the notice, though never before the admission.
    rows.row(idNum(s), hospNum(s.patient), At{e.at}, At{std::max(s.in, e.at - rng.below(kHour))}, nurse, rng.pick(remarks), At{cleared},
             cleared >= 0 ? staff(rng.pick(cat_.therapists)).id.c_str() : nullptr, cleared >= 0 ? "NO PENDING CHARGES" : nullptr);
  }
  made_.dischargeNotices = rows.rows();
}

// Walk-in patients registered at the department's counter, and the cashier's assessments of
// their exams: one at registration, another for some who come back.
void Hospital::writeWalkIns() {
  Rng rng(0xCA5);
  const std::vector<i64> registered = moments(rng, plan_.walkIns, kClinicHours, true);
  BulkInsert walkIns(
      conn_, "PATIENT_DATA", "tbCashPatient",
      "HospNum,LastName,FirstName,MiddleName,Address1,Address2,Address3,ZipCode,Sex,BirthDate,CivilStatusID,Age,RegisterDate");
  // Kept because the assessments are written after a sort and need the name again, by the
  // walk-in's position.
  std::vector<Name> names;
  std::vector<Event> assessments;
  for (size_t i = 0; i < registered.size(); ++i) {
    const i64 at = registered[i];
    const Name n = DrawName(rng, rng.chance(0.55));
    names.push_back(n);
    const i64 birth = dayStart(at) - i64((3 + rng.uniform() * 80) * 365.25) * kDay;
    const int years = age(birth, at);
    const Town& t = rng.pick(cat_.towns);
    // 0 for those under 18, otherwise one digit from 1 to 5.
    const char civil = years < 18 ? '0' : char('1' + rng.below(5));
    walkIns.row("W" + num(kFirstWalkIn + i64(i)), Surname(n.last), FirstName(n), n.middle >= 0 ? Surname(n.middle) : "",
                num(rng.between(1, 300)) + " " + Surname(n.middle >= 0 ? n.middle : n.last) + " ST.", "POBLACION",
                t.town + ", " + t.province, t.zip, n.female ? "F" : "M", At{birth}, std::string(1, civil), num(years), At{at});
    // Here `stay` holds the position of the walk-in, not of a stay; it leads back to the name and
    // the W number.
    assessments.push_back({std::min(now_, at + 5 * kMinute + rng.below(20 * kMinute)), int(i), 0, 0});
    if (rng.chance(0.2)) assessments.push_back({within(rng, at + kDay, std::min(now_, at + 365 * kDay)), int(i), 0, 0});
  }
  made_.walkIns = walkIns.rows();
  // Sorted before writing, so that the A numbers and the receipts rise with time.
  std::sort(assessments.begin(), assessments.end());
  BulkInsert lines(
      conn_, "BILLING", "tbCashAssessment",
      "RefNum,PatientName,TransDate,RevenueID,ItemID,Quantity,Amount,UserID,IdNum,Stat,DoctorID,HospNum,DoctorName,ORNumber,Printed");
  i64 receipt = 5000000;
  for (size_t k = 0; k < assessments.size(); ++k) {
    const Event& e = assessments[k];
    const std::string walkIn = "W" + num(kFirstWalkIn + e.stay);
    const std::string name = FullName(names[size_t(e.stay)]);
    const bool paid = e.at < now_ - kDay ? rng.chance(0.97) : rng.chance(0.5);
    // The receipt number advances for paid assessments alone, so the receipts have no gaps.
    const std::string orNumber = paid ? serial("OR-", ++receipt) : std::string();
    const Doctor* doctor = rng.chance(0.3) ? &rng.pick(cat_.doctors) : nullptr;
    const std::string& clerk = staff(rng.pick(cat_.clerks)).id;
    // One to three exams share the reference, the receipt and the doctor, and are charged at the
    // out-patient rate. The assessments count reported at the end is therefore one of exams.
    for (i64 n = rng.between(1, 3); n > 0; --n) {
      const Exam& x = rng.pick(cat_.exams);
      lines.row(serial("A", i64(k) + 1), name, At{e.at}, "PA", x.id, 1.0, x.outpatient, clerk, walkIn, rng.chance(0.05) ? "Y" : "N",
                doctor ? doctor->id.c_str() : nullptr, walkIn, doctor ? doctor->name.c_str() : nullptr, paid ? orNumber.c_str() : nullptr,
                paid ? "Y" : nullptr);
    }
  }
  made_.assessments = lines.rows();
}

// Sign-ins of the staff by shift: each row closed at sign-out, with the remarks of what was done;
// a few never closed (the program was not left properly), and those still working are open.
void Hospital::writeLogins() {
  Rng rng(0x106);
  const std::vector<i64> signedIn = moments(rng, plan_.logins, kShiftHours, false);
  BulkInsert logins(conn_, "Clinical_Area", "tbKVD_UserLogin", "logsequence,EmployeeID,LogAction,LogInDate,Remarks,LogOutDate");
  const Weighted who = Weighted::Zipf(cat_.staff.size(), 0.5);
  std::string remarks;
  for (size_t i = 0; i < signedIn.size(); ++i) {
    const i64 at = signedIn[i];
    // A session lasts from 20 minutes to 10 hours 20 minutes; one whose end is still to come stays
    // open.
    const i64 out = at + 20 * kMinute + rng.below(10 * kHour);
    const bool closed = out <= now_ && !rng.chance(0.007);
    remarks.clear();
    for (i64 n = rng.between(1, 8); n > 0; --n) remarks += rng.pick(kActivity);
    // The closing remark and the sign-out time go together: an open session has neither.
    if (closed) remarks += "Exit program;";
    logins.row(i64(i) + 1, staff(who(rng)).id, "LogIn:", At{at}, remarks, At{closed ? out : -1});
  }
  made_.logins = logins.rows();
}

// The audit trail of the department and its neighbours: saves, results, prints, revocations,
// discharges and registrations, each naming its patient.
void Hospital::writeAudits() {
  Rng rng(0xA0D);
  const std::vector<i64> when = moments(rng, plan_.audits, kWardHours, false);
  BulkInsert audits(conn_, "Clinical_Area", "tbUserLogs", "DeptID,EmployeeCode,Remarks,TransDate");
  // PA fills five of the ten places, so half the entries are the department's own; repeating a
  // code is how its share is set.
  static const char* const departments[] = {"PA", "PA", "PA", "PA", "PA", "LB", "XR", "PH", "CS", "ADM"};
  static const char* const actions[] = {
      "Save Charges for Patient: ", "Save Result for Patient: ", "Print Charge Slip for Patient: ", "Revoke Request for Patient: ",
      "Clear Patient for Discharge: ", "Print Request Form for Patient: ",
  };
  for (i64 at : when) {
    // Takes one of the latest arrivals before the moment, so that an entry names a patient who was
    // already registered.
    const Stay& s = stays_[size_t(recentStay(rng, at))];
    const std::string remark = rng.chance(0.03) ? "Add Walk-In Patient: W" + num(kFirstWalkIn + rng.below(plan_.walkIns))
                                                : rng.pick(actions) + idNum(s) + " " + FullName(patients_[size_t(s.patient)].name);
    audits.row(rng.pick(departments), staff(rng.below(i64(cat_.staff.size()))).id, remark, At{at});
  }
  made_.audits = audits.rows();
}

// Every table the hospital fills, and the deposits of the demo patients it replaces.
struct Filled {
  const char *database, *table;
};
// This list decides both what is emptied and what LoadMode prepares for fast loading. A table that
// gains a writer must be added, or its old rows stay. Rooms and staff are absent because the
// constructor has just added to them.
const Filled kFilled[] = {
    {"PATIENT_DATA", "tbMaster"},           {"PATIENT_DATA", "tbPatient"},           {"PATIENT_DATA", "tbPatient2"},
    {"PATIENT_DATA", "tbOutPatient"},       {"PATIENT_DATA", "tbOutPatient2"},       {"PATIENT_DATA", "tbCashPatient"},
    {"PATIENT_DATA", "tbAdmCensus"},        {"BILLING", "tbBillDailyBill"},          {"BILLING", "tbCashAssessment"},
    {"BILLING", "tbTibraCDFTransaction"},   {"BILLING", "tbTibraCDFUtilization"},    {"CLINICAL_AREA", "tbPulmoMaster"},
    {"CLINICAL_AREA", "tbPulmoResult"},     {"CLINICAL_AREA", "tbKVD_UserLogin"},    {"CLINICAL_AREA", "tbUserLogs"},
    {"CLINICAL_AREA", "tbPulmoChargeSlip"}, {"STATION", "tbNurseCommunicationFile"}, {"STATION", "tbNurseLogBook"},
    {"STATION", "tbNurseDischargeNotice"},  {"INVENTORY", "tbInvStockCard"},
};

Counts Hospital::write() {
  QStringList tables;
  for (const Filled& f : kFilled) tables << db::EngineName(QString::fromLatin1(f.database), QString::fromLatin1(f.table));
  // Created before the first transaction and finished after the last, because SQLite does not
  // change its synchronous setting inside a transaction and the server refuses VACUUM in one.
  LoadMode load(conn_, tables);
  auto step = [&](auto&& fill) { inTransaction(conn_, fill); };
  step([&] {
    // Identities start again at 1, so that they follow the generated rows' time.
    if (conn_.engine().dialect() == db::Dialect::Server) {
      QStringList names;
      for (const QString& t : tables) names << db::ServerTableName(t);
      // A single statement for the whole list: the server accepts tables that refer to one another
      // when they are truncated together.
      conn_.ExecEngine(QStringLiteral("TRUNCATE %1 RESTART IDENTITY").arg(names.join(QStringLiteral(", "))));
    } else {
      for (const QString& t : tables) {
        conn_.ExecEngine(QStringLiteral("DELETE FROM \"%1\"").arg(t));
        // SQLite remembers the last automatic number in this table even after the rows are gone;
        // without its entry the count begins again at 1.
        conn_.ExecEngine(QStringLiteral("DELETE FROM main.sqlite_sequence WHERE name = '%1'").arg(t));
      }
    }
    writeReference();
  });
  step([&] { writePatients(); });
  step([&] { writeStays(); });
  step([&] { writeRequests(); });
  step([&] { writeResults(); });
  step([&] { writeOrders(); });
  step([&] { writeLogBook(); });
  step([&] { writeLedger(); });
  step([&] { writeCensus(); });
  step([&] { writeNotices(); });
  step([&] { writeWalkIns(); });
  step([&] { writeLogins(); });
  step([&] { writeAudits(); });
  // Called here and not left to the destructor, which swallows errors: an index that did not come
  // back must stop the generation.
  load.finish();
  return made_;
}

}  // namespace

Counts Planned(double scale) {
  Counts c;
  // Figures for scale 1; a scale of 0.01 plans 2000 patients, 1500 admissions and 50,000 bills.
  // The counts not set here, such as census, results and stock card, follow from the stays and
  // requests.
  c.patients = scaled(200000, scale);
  c.admissions = scaled(150000, scale);
  c.visits = scaled(250000, scale);
  c.walkIns = scaled(30000, scale);
  c.bills = scaled(5000000, scale, 60);
  c.requests = scaled(1000000, scale);
  c.nurseOrders = scaled(1000000, scale);
  c.logBook = scaled(2000000, scale);
  c.logins = scaled(1000000, scale);
  c.audits = scaled(1000000, scale);
  return c;
}

Counts Generate(db::Connection& conn, double scale) {
  // Written as a negation so that a scale that is not a number is refused too; a plain test for 0
  // or less would let it through.
  if (!(scale > 0)) throw db::DbError(QStringLiteral("The scale of a hospital must be above 0, not %1").arg(scale));
  // The schema comes first, since the count of exams below already needs its table. The seeds run
  // only when that table is empty.
  db::ApplySchema(conn);
  db::Recordset exams = conn.Execute("SELECT count(*) AS n FROM BUILD_FILE..tbCoKVDExam");
  if (exams["n"].Value().toInt() == 0) db::RunSeeds(conn);
  // The constructor and write() both run in this statement, and the hospital in memory is freed at
  // its end, before the statistics are gathered.
  const Counts made = Hospital(conn, scale).write();
  // Statistics of what was loaded, as after any bulk load: the planner's choices then follow the
  // hospital's real figures, not its guesses.
  if (conn.engine().dialect() == db::Dialect::Server) {
    // the hospital's own tables: the server's shared catalogs are its administrator's
    auto st = conn.engine().prepare(QStringLiteral("SELECT format('%I.%I', schemaname, tablename) FROM pg_tables "
                                                   "WHERE schemaname NOT IN ('pg_catalog', 'information_schema')"));
    // The names arrive quoted by the server's own format function, so they can be joined into the
    // statement as they are.
    QStringList tables;
    while (st->step() == db::EngineStatement::Step::Row) tables << st->value(0, db::ColKind::Text).toString();
    conn.ExecEngine(QStringLiteral("ANALYZE ") + tables.join(QStringLiteral(", ")));
  } else {
    conn.ExecEngine(QStringLiteral("ANALYZE"));
  }
  return made;
}

db::ConnectionPtr GenerateHospital(const QString& path, double scale, Counts* made) {
  if (db::IsServerUri(path)) {
    // set up as `kavdell --init-server` does; a database that holds patients is never written into
    QString said, refused;
    QTextStream out(&said), err(&refused);
    // What the setup reports is dropped, but its refusal becomes the text of the error.
    if (!hospital_db::InitServer(path, false, out, err)) throw db::DbError(refused.trimmed());
    db::ConnectionPtr conn = db::Connection::OpenServer(path);
    db::Recordset rs = conn->Execute("SELECT count(*) AS n FROM PATIENT_DATA..tbMaster");
    // The test comes after the setup, because the table must exist to be counted, and before
    // Generate, which empties it.
    if (rs["n"].Value().toLongLong() > 0)
      throw db::DbError(QStringLiteral("The server database holds patients already; a hospital is generated into a new database"));
    // Closed so that no open reader is left on the table the load is about to truncate.
    rs.Close();
    const Counts counts = Generate(*conn, scale);
    if (made) *made = counts;
    return conn;
  }
  // This check also protects the cleanup below, which deletes the path: past this point the file
  // can only be one made here.
  if (QFileInfo::exists(path)) throw db::DbError(QStringLiteral("%1 exists already; a hospital is generated into a new file").arg(path));
  try {
    // Declared inside the try, so a failure gives the connection up before the handler removes its
    // files.
    db::ConnectionPtr conn = db::Connection::OpenFile(path);
    const Counts counts = Generate(*conn, scale);
    if (made) *made = counts;
    return conn;
  } catch (...) {
    // The empty suffix is the database itself; the others are the side files SQLite may leave next
    // to it. A failed run therefore does not block the next one with a half-filled file.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
    throw;
  }
}

}  // namespace generator
