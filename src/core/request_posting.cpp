#include "core/request_posting.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUuid>

#include "core/charge_rule.h"
#include "core/clsGlobal.h"
#include "core/clsRevenueCode.h"
#include "core/frmTransaction_UserValidation.h"
#include "core/globals.h"
#include "core/modGlobals_lookups.h"
#include "core/modMain_lookups.h"
#include "core/modStoredProcs.h"
#include "core/report_runner.h"
#include "core/user_update_log.h"
#include "core/validation_globals.h"
#include "components/current_user.h"
#include "platform/clock.h"
#include "platform/db/conversions.h"
#include "platform/db/datetime.h"
#include "platform/db/pg_engine.h"
#include "platform/db/quote.h"
#include "platform/db/server_address.h"
#include "platform/db/values.h"
#include "platform/reports/file_replacement.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/db/statement.h"

namespace posting {

namespace {

const QString kMessage = QStringLiteral("Message");
const QString kNotSaved = QStringLiteral("Data Not Successfully Saved! ");

QString call(const QString& procedure, const QStringList& values) { return db::CallText(procedure, values); }

// Numbers as the statements carry them: 1500, 1500.5.
QString number(double v) { return QString::number(v, 'g', 15); }

QString errorText(const std::exception& e) {
  if (const auto* dbError = dynamic_cast<const db::DbError*>(&e)) return dbError->message;
  return QString::fromUtf8(e.what());
}

// The first row's column of a counter or look-up that must return one.
QVariant single(db::Connection& conn, const QString& statement, const QString& column) {
  db::Recordset rs = conn.Execute(statement);
  if (!rs.IsOpen() || rs.Eof()) throw db::DbError(QStringLiteral("%1 returned no row").arg(statement));
  return rs[column].Value();
}

// Reads a counter, then advances it, inside the save's transaction: the get holds the counter until
// the transaction ends, so no other workstation reads the number before it is advanced. Outside a
// transaction that hold would end with the get.
qlonglong drawCounter(db::Connection& conn, const QString& get, const QString& column, const QString& advance) {
  if (conn.TransactionLevel() == 0) throw db::DbError(QStringLiteral("A number is drawn only inside the save's transaction"), get);
  const qlonglong n = qlonglong(db::Number(single(conn, get, column)));
  conn.Execute(advance);
  return n;
}

// The saves whose COMMIT lost its connection and whose outcome the server could not be asked, by
// mark: what the user was told to look up. Told by themselves once the server answers.
QHash<QByteArray, UnconfirmedSave>& pendingSaves() {
  static QHash<QByteArray, UnconfirmedSave> saves;
  return saves;
}

// ... kept in a file too (KeepUnconfirmedSavesIn), with the database each belongs to, so that a word
// still owed when the program ends is told at its next start.
QString& keptSavesFile() {
  static QString file;
  return file;
}
struct KeptSave {
  QByteArray mark;
  QString database;
  UnconfirmedSave save;
};
// What the file holds; a file missing or unreadable holds nothing, an entry without a mark is passed
// over.
std::vector<KeptSave> keptSaves() {
  std::vector<KeptSave> kept;
  QFile file(keptSavesFile());
  if (keptSavesFile().isEmpty() || !file.open(QIODevice::ReadOnly)) return kept;
  for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("unconfirmed")).toArray()) {
    const QJsonObject o = v.toObject();
    const QByteArray mark = o.value(QStringLiteral("mark")).toString().toLatin1();
    if (QUuid::fromString(QLatin1String(mark)).isNull()) continue;
    kept.push_back({mark, o.value(QStringLiteral("database")).toString(),
                    UnconfirmedSave(o.value(QStringLiteral("what")).toString(), o.value(QStringLiteral("madeAs")).toString(),
                                    o.value(QStringLiteral("revocation")).toBool())});
  }
  return kept;
}
// Writes the file whole, readable by its owner only: the marks are the workstation's secret (a mark
// another desk knew could make this one say "saved" of a save never made). "" when written, else why
// not.
QString keepSaves(const std::vector<KeptSave>& kept) {
  QJsonArray entries;
  for (const KeptSave& k : kept)
    entries.append(QJsonObject{{QStringLiteral("mark"), QString::fromLatin1(k.mark)},
                               {QStringLiteral("database"), k.database},
                               {QStringLiteral("what"), k.save.what},
                               {QStringLiteral("madeAs"), k.save.madeAs},
                               {QStringLiteral("revocation"), k.save.revocation}});
  try {
    db::MakePrivateFolders(QFileInfo(keptSavesFile()).absolutePath());
    reports::FileReplacement file(keptSavesFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.Write(QJsonDocument(QJsonObject{{QStringLiteral("unconfirmed"), entries}}).toJson());
    file.Commit();
  } catch (const std::exception& e) {
    return errorText(e);
  }
  return QString();
}
// Adds the save of `mark` to the file, or (no `save`) takes it out: read, changed and written whole,
// so that what another run of the program on this workstation keeps there stays. "" when done (or
// no file is kept), else why not.
QString keepOrForget(const QByteArray& mark, const std::optional<UnconfirmedSave>& save) {
  if (keptSavesFile().isEmpty()) return QString();
  std::vector<KeptSave> kept = keptSaves();
  const auto before = kept.size();
  std::erase_if(kept, [&](const KeptSave& k) { return k.mark == mark; });
  if (save) kept.push_back({mark, gConn ? gConn->DataSource() : QString(), *save});
  else if (kept.size() == before) return QString();
  return keepSaves(kept);
}

// Asks again every few seconds while a word is owed: also when nothing else reaches the server.
QTimer& askTimer() {
  static QTimer* timer = [] {
    auto* t = new QTimer(qApp);
    t->setInterval(AskAgainMsecs());
    QObject::connect(t, &QTimer::timeout, qApp, [] { AskAgainForOutcomes(); });
    return t;
  }();
  return *timer;
}

// The word that follows "Save Not Confirmed!".
QString laterWord(const UnconfirmedSave& save, bool committed) {
  if (save.revocation)
    return committed ? QStringLiteral("Data Successfully Revoked! The server now answers: %1 was revoked. Do not revoke it again.").arg(save.what)
                     : QStringLiteral("Data Not Successfully Revoked! The server now answers: %1 was not revoked, nothing of it was "
                                      "written. Revoke it again.").arg(save.what);
  if (committed)
    return QStringLiteral("Data Successfully Saved! The server now answers: this save was made%1: %2. Do not save it again.")
        .arg(save.madeAs.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(save.madeAs), save.what);
  return kNotSaved + QStringLiteral("The server now answers: this save was not made, nothing of it was written: %1. Save it again.")
                         .arg(save.what);
}

// The words learnt and not yet told, in the order learnt.
std::vector<std::pair<UnconfirmedSave, bool>>& wordsToTell() {
  static std::vector<std::pair<UnconfirmedSave, bool>> words;
  return words;
}
void tellWords() {
  while (!wordsToTell().empty()) {
    const auto [save, committed] = wordsToTell().front();
    wordsToTell().erase(wordsToTell().begin());
    ui::MsgBox(laterWord(save, committed), committed ? ui::vbInformation : ui::vbCritical, kMessage);
  }
}

void tellOutcome(const QByteArray& mark, bool committed) {
  const auto found = pendingSaves().constFind(mark);
  if (found == pendingSaves().constEnd()) return;
  wordsToTell().emplace_back(*found, committed);
  pendingSaves().erase(found);
  keepOrForget(mark, std::nullopt);
  if (pendingSaves().isEmpty()) askTimer().stop();
  // told once the statement that reached the server is over, not from inside it
  QTimer::singleShot(0, qApp, tellWords);
}

// Runs `step` and tells why it failed ("" when it did not); `unknown` gets the transaction of a
// save whose outcome could not be learnt.
QString failureOf(const std::function<void()>& step, QByteArray* unknown = nullptr) {
  try {
    step();
  } catch (const db::UnknownOutcomeError& e) {
    if (unknown) *unknown = e.mark;
    return e.message;
  } catch (const std::exception& e) {
    const QString reason = errorText(e);
    return reason.isEmpty() ? QStringLiteral("The save failed") : reason;
  }
  return QString();
}

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

struct PostedLine {
  const Line* line;
  double quantity, amount;
};

// The result-form type of each department exam the lines charge, by its trimmed code. Read before
// the save's transaction: the catalogue is no part of what a save writes, and the save lock is not
// held while it is read.
using FormTypes = QHash<QString, QString>;
FormTypes formTypesOf(db::Connection& conn, const std::vector<PostedLine>& lines) {
  FormTypes types;
  for (const PostedLine& l : lines) {
    const QString code = l.line->code.trimmed();
    if (l.line->dept != gDeptCode || types.contains(code)) continue;
    types.insert(code, single(conn, call(QStringLiteral("Clinical_area..sp_getPulmoFormtype"), {code}), QStringLiteral("Formtype")).toString());
  }
  return types;
}

// One save's statements; the caller holds the transaction.
class Save {
 public:
  Save(db::Connection& conn, const Request& r, const QString& by, const FormTypes& formTypes, Outcome& out)
      : conn_(conn), r_(r), by_(by), formTypes_(formTypes), out_(out) {}

  void run(const std::vector<PostedLine>& lines) {
    out_.postDate = ServerTime(conn_);
    out_.chargeSlipNum = drawSlip();
    // the lines' request numbers follow each other, drawn at once
    const qlonglong first = NextRequestNumbers(conn_, int(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) postLine(lines[i], QString::number(first + qlonglong(i)));
    LogUserUpdate(conn_, by_, gDeptCode, r_.userLogAction + (r_.userLogNamesSlip ? out_.chargeSlipNum : r_.patIdNum.trimmed()));
  }

 private:
  QString drawSlip() {
    if (r_.departmentSlipAlways) return departmentSlip();
    if (!r_.slipKind.isEmpty()) {
      if (r_.cashBasis) {
        // The receipt is the slip; the server-made counter of the kind still moves on, with the save.
        if (gIsForBIR) modGlobals::Draw_ChargeSlipFormat(conn_, QStringLiteral("PA"), r_.slipKind);
        return QString();
      }
      if (gIsForBIR) {
        if (!modGlobals::Draw_ChargeSlipFormat(conn_, QStringLiteral("PA"), r_.slipKind))
          throw db::DbError(QStringLiteral("There is no charge-slip number set up for the department."));
        return gChargeSlipFormat;
      }
      return departmentSlip();
    }
    if (r_.patientType != QLatin1String("I") || r_.cashBasis) return QString();
    if (!gIsForBIR) return departmentSlip();
    const QString id = r_.idNum.trimmed();
    const bool numeric = !id.isEmpty() && db::IsNumericText(id);
    if (!modGlobals::Draw_ChargeSlipFormat(conn_, QStringLiteral("PA"), numeric ? QStringLiteral("I") : QStringLiteral("O")))
      throw db::DbError(QStringLiteral("There is no charge-slip number set up for the department."));
    return gChargeSlipFormat;
  }

  static double unitPrice(const PostedLine& l) {
    return l.quantity != 0 ? db::Currency::rounded(l.amount / l.quantity, 2).toDouble() : l.amount;
  }

  QString departmentSlip() { return NextDepartmentSlip(conn_); }

  QString nurseRequestOf(int row) const {
    return (row >= 0 && row < r_.nurseRequestNums.size()) ? r_.nurseRequestNums.at(row) : QString();
  }

  void postLine(const PostedLine& posted, const QString& requestNum) {
    const Line& l = *posted.line;
    const QString dept = l.dept;
    const QString code = l.code.trimmed();
    const bool department = dept == gDeptCode;
    const bool unflagged = r_.unflaggedDepts.contains(dept);
    const QString kind = (department || unflagged) ? QStringLiteral("D") : QStringLiteral("P");
    const QString flag = kind == QLatin1String("P") ? QStringLiteral("1") : department ? QStringLiteral("0") : QString();
    const QString stat = l.type == QLatin1String("STAT") ? QStringLiteral("Y") : QStringLiteral("N");
    const QString quantity = number(posted.quantity);
    const QString amount = number(posted.amount);
    const QString slip = out_.chargeSlipNum;
    const QString nurseRequest = nurseRequestOf(l.row);

    if (department) out_.examFormType = formTypes_.value(code);

    QString place10 = requestNum;
    if (r_.cashBasis) place10.clear();
    else if (r_.nurseCommunication) place10 = nurseRequest;
    conn_.Execute(call(QStringLiteral("CLINICAL_AREA..sp_pulmoaddrequest"),
                       {r_.hospNum.trimmed(), r_.idNum.trimmed(), requestNum, code, amount, r_.attendingDoctorCode, r_.patientKind,
                        r_.cashBasis ? r_.cashOrNum : slip, by_, place10, out_.examFormType, quantity, flag, dept, stat, QString(),
                        QStringLiteral("0"), r_.doctorName}));

    // Charged as the department's exam from here on; the request row above kept the typed department.
    const bool asDepartment = department || (r_.emptyDeptIsDepartment && dept.trimmed().isEmpty());
    const bool station = asDepartment || (!gRevenueIDCS.isEmpty() && dept == gRevenueIDCS) || (!gRevenueIDPH.isEmpty() && dept == gRevenueIDPH);
    if (station) {
      if (r_.nurseCommunication && !r_.cashBasis) {
        closeStationOrders(dept, code, nurseRequest, slip);
      } else if (asDepartment && (!r_.cashBasis || r_.cashBasisLogsNurseBook)) {
        conn_.Execute(call(QStringLiteral("CLINICAL_AREA..sp_pulmoaddnurselogbook"),
                           {r_.hospNum, r_.patIdNum, code, l.description.trimmed(), amount, by_, by_, slip, gDeptCode, r_.patientKind,
                            requestNum, quantity, QString()}));
      }
    }

    if (!r_.cashBasis) {
      const QString billedAt = db::UsDateTimeText(out_.postDate);
      if (asDepartment) {
        const double value13 = r_.billsHolidayPrice ? l.holidayPrice : r_.billsUnitPrice ? unitPrice(posted) : r_.markupPercent;
        conn_.Execute(call(QStringLiteral("CLINICAL_AREA..sp_pulmoaddbill"),
                           {r_.patientKind, r_.idNum, billedAt, slip, code, amount, gDeptCode, by_, quantity, QString(), kind,
                            r_.room.trimmed(), number(value13), r_.doctorId, r_.doctorName}));
      } else if (dept == QLatin1String("MD")) {
        conn_.Execute(call(QStringLiteral("Clinical_Area..sp_pulmoaddbill"),
                           {r_.patientKind, r_.idNum, billedAt, slip, code, amount, QStringLiteral("MD"), by_, quantity, QString(),
                            QStringLiteral("P"), r_.room.trimmed()}));
      } else {
        modMain::Append_StockCard(l.inventoryCode, r_.hospNum.trimmed(), r_.idNum.trimmed(), l.code, slip, posted.quantity,
                                  posted.amount, QString(), l.locationId, r_.room.trimmed(), out_.postDate);
      }
    }

    gGlobal().SaveAuditTrail_UserLogFile(gDeptCode, by_,
                                         QStringLiteral("Save Charges for Patient: ") + r_.lastName + QLatin1Char(',') + r_.firstName +
                                             QStringLiteral(" ( ") + slip + QStringLiteral(" - ") + code + QStringLiteral(" ) "));
  }

  // The station's order line and its log-book row, when the look-ups find them, are closed by their
  // keys. A request holds several items: only the one charged here is closed, the others still wait.
  void closeStationOrders(const QString& dept, const QString& code, const QString& nurseRequest, const QString& slip) {
    db::Recordset order = conn_.Execute(call(QStringLiteral("CLINICAL_AREA..sp_pulmochecknursecommunicationfile"),
                                             {QStringLiteral("0"), r_.patientKind, dept, code, r_.patIdNum, nurseRequest}));
    if (order.IsOpen() && !order.Eof()) {
      conn_.Execute(db::Sql(u"UPDATE STATION..tbNurseCommunicationFile SET ReferenceNum = %1, RecordStatus = 'X' "
                            u"WHERE IdNum = %2 AND RequestNum = %3 AND ItemID = %4",
                            slip, order[QStringLiteral("IdNum")].Text(), order[QStringLiteral("RequestNum")].Text(),
                            order[QStringLiteral("ItemID")].Text()));
    }
    db::Recordset book = conn_.Execute(call(QStringLiteral("CLINICAL_AREA..sp_pulmochecknurselogbook"),
                                            {QStringLiteral("0"), r_.patientKind, r_.idNum, gDeptCode, code, nurseRequest}));
    if (book.IsOpen() && !book.Eof()) {
      conn_.Execute(db::Sql(QStringLiteral("UPDATE STATION..tbNurseLogBook SET ReferenceNum = %1, RecordStatus = 'X', ProcessBy = %2, "
                                   "ProcessDate = %3 WHERE RequestNum = %4 AND IdNum = %5 AND ItemID = %6"),
        slip, by_, out_.postDate, book[QStringLiteral("RequestNum")].Text(), book[QStringLiteral("IdNum")].Text(), book[QStringLiteral("ItemID")].Text()));
    }
  }

  db::Connection& conn_;
  const Request& r_;
  const QString& by_;
  const FormTypes& formTypes_;
  Outcome& out_;
};

}  // namespace

// The largest quantity a line posts, as money bounds the amount: the largest whole count the
// engines' integer columns hold. Past it a quantity is a slip of the keyboard, refused as out of
// range.
constexpr double kLargestQuantity = 2147483647;

std::optional<double> CellNumber(const QString& cell) { return db::PlainNumber(cell); }

LineValues CheckLine(const Line& line) {
  LineValues out;
  const auto quantity = CellNumber(line.quantity);
  const auto amount = CellNumber(line.amount);
  const auto refuse = [&](const QString& what, const QString& cell, const QString& why) {
    out.refusal = charges::LineText(line.row, line.code) + QStringLiteral(": the %1 \"%2\" %3").arg(what, cell, why);
    return out;
  };
  const QString q = QStringLiteral("quantity"), a = QStringLiteral("amount");
  if (!quantity) return refuse(q, line.quantity, QStringLiteral("is not a number."));
  if (!amount) return refuse(a, line.amount, QStringLiteral("is not a number."));
  if (*quantity <= 0) return refuse(q, line.quantity, QStringLiteral("must be more than zero."));
  if (*amount < 0) return refuse(a, line.amount, QStringLiteral("cannot be negative."));
  if (!db::Currency::fits(*amount)) return refuse(a, line.amount, QStringLiteral("is out of range."));
  if (*quantity > kLargestQuantity) return refuse(q, line.quantity, QStringLiteral("is out of range."));
  out.quantity = *quantity;
  // what money keeps of it is what the screen showed and the charge rule checked
  out.amount = db::Currency::typed(*amount).toDouble();
  return out;
}

QString NextDepartmentSlip(db::Connection& conn) {
  return QLatin1Char('C') +
         QString::number(drawCounter(conn, QStringLiteral("CLINICAL_AREA..sp_pulmogetrefnum"), QStringLiteral("ChargeSlip"),
                                     QStringLiteral("CLINICAL_AREA..sp_pulmoincrefnum"))) +
         QStringLiteral("PA");
}

QStringList FillChargeSlipTable(const std::vector<Line>& lines, const QString& userId) {
  if (!gConn) throw db::DbError(QStringLiteral("No user is signed in"));
  QStringList codes;
  // Only this workstation's slip is replaced; another may be printing its own.
  modStoredProcs::Clear_ChargeSlipTable();
  for (const Line& l : lines) {
    if (l.IsEmpty()) continue;
    const LineValues values = CheckLine(l);
    if (!values.refusal.isEmpty()) throw db::DbError(values.refusal);
    gConn->Execute(call(QStringLiteral("CLINICAL_AREA..sp_PulmoSaveChargeSlip2"),
                        {l.code, l.description, number(values.quantity), number(values.amount), userId, QString()}));
    codes << l.code.trimmed();
  }
  return codes;
}

QString NextRequestNumber(db::Connection& conn) { return QString::number(NextRequestNumbers(conn, 1)); }

qlonglong NextRequestNumbers(db::Connection& conn, int count) {
  return drawCounter(conn, call(QStringLiteral("CLINICAL_AREA..sp_pulmogetrequestnum"), {QString::number(count)}), QStringLiteral("Requestnum"),
                     call(QStringLiteral("CLINICAL_AREA..sp_pulmoincrequestnum"), {QString::number(count)}));
}

QString NextPharmacySlip(db::Connection& conn) {
  return QStringLiteral("PH") + QString::number(drawCounter(conn, QStringLiteral("CLINICAL_AREA..sp_pulmogetphrefnum"),
                                                            QStringLiteral("ChargeSlip"), QStringLiteral("CLINICAL_AREA..sp_pulmophincrefnum")));
}

QDateTime ServerTime(db::Connection& conn) {
  return single(conn, QStringLiteral("select getdate() as [server date]"), QStringLiteral("server date")).toDateTime();
}

QString FailureText(const std::exception& e) { return errorText(e); }

QString InTransaction(const std::function<void(db::Connection&)>& statements, QByteArray* unknownOutcome) {
  if (!gConn) return QStringLiteral("No user is signed in");
  db::Connection& conn = *gConn;
  WaitCursor wait;
  return failureOf(
      [&] {
        conn.BeginTrans();
        try {
          statements(conn);
          conn.CommitTrans();
        } catch (...) {
          conn.RollbackTrans();
          throw;
        }
      },
      unknownOutcome);
}

UnconfirmedSave UnconfirmedRevocation(const QString& what) { return UnconfirmedSave(what, QString(), true); }

UnconfirmedSave UnconfirmedEntry(const QString& entry, const QString& patient, const QStringList& items, const QString& madeAs,
                                 const QDateTime& at) {
  QStringList codes;
  for (const QString& item : items)
    if (!item.trimmed().isEmpty()) codes << item.trimmed();
  return UnconfirmedSave(QStringLiteral("%1 of %2%3, entered at %4")
                             .arg(entry, patient.trimmed(), codes.isEmpty() ? QString() : QStringLiteral(": ") + codes.join(QStringLiteral(", ")),
                                  db::UsDateTimeText(at.isValid() ? at : clk::workstationNow())),
                         madeAs);
}

QString UnknownOutcomeText(const QByteArray& mark, const UnconfirmedSave& save) {
  pendingSaves().insert(mark, save);
  const QString notKept = keepOrForget(mark, save);
  db::SetOutcomeNotice(tellOutcome);
  askTimer().start();
  QString text =
      save.revocation
          ? QStringLiteral("Save Not Confirmed! The server could not be asked whether %1 was revoked. It may have been revoked: do "
                           "not revoke it again before the program tells you whether it was, which it does as soon as the server "
                           "answers, or before you have looked it up.")
                .arg(save.what)
          : QStringLiteral("Save Not Confirmed! The server could not be asked whether this save was made: %1. It may have been saved: "
                           "do not save it again before the program tells you whether it was, which it does as soon as the server "
                           "answers, or before you have looked it up.")
                .arg(save.what);
  if (!notKept.isEmpty())
    text += QStringLiteral(" If the program ends before then, it cannot tell you at its next start (%1): note what to look up.").arg(notKept);
  return text;
}

void KeepUnconfirmedSavesIn(const QString& file) { keptSavesFile() = file; }

QString UnconfirmedSavesFile() {
  return QFileInfo(clsCurrentUser::DemoDatabasePath()).absoluteDir().filePath(QStringLiteral("unconfirmed-saves.json"));
}

QStringList UnconfirmedSaveNames() {
  QStringList names;
  for (const UnconfirmedSave& save : pendingSaves()) names << (save.revocation ? QStringLiteral("the revocation of ") + save.what : save.what);
  names.sort(Qt::CaseInsensitive);
  return names;
}

QString UnconfirmedSavesParagraph() {
  const QStringList names = UnconfirmedSaveNames();
  if (names.isEmpty()) return QString();
  return QStringLiteral("The department server has not yet told whether these saves were made:\n\n") + names.join(QLatin1Char('\n'));
}

void TellOutcomesOwed() {
  if (!gConn || keptSavesFile().isEmpty()) return;
  std::vector<QByteArray> owed;
  for (const KeptSave& k : keptSaves()) {
    if (!db::SameDataSource(k.database, gConn->DataSource()) || pendingSaves().contains(k.mark)) continue;
    pendingSaves().insert(k.mark, k.save);
    db::OweOutcome(gConn->engine(), k.mark);
    owed.push_back(k.mark);
  }
  if (owed.empty()) return;
  db::SetOutcomeNotice(tellOutcome);
  try {
    AskAgainForOutcomes();
  } catch (const db::DbError&) {
    // the server went as it was asked: those not learnt are told not confirmed, and asked again
  }
  tellWords();
  // still unknown: told as when it first was, and asked on
  for (const QByteArray& mark : owed)
    if (const auto still = pendingSaves().constFind(mark); still != pendingSaves().constEnd())
      ui::MsgBox(UnknownOutcomeText(mark, *still), ui::vbExclamation, kMessage);
}

void AskAgainForOutcomes() {
  if (pendingSaves().isEmpty()) {
    askTimer().stop();
    return;
  }
  // a save or a reading under way goes first (the engine waits while a result is read in pages);
  // the next turn asks
  if (!gConn || gConn->TransactionLevel() > 0) return;
  db::AskOutcomesAgain(gConn->engine());
}

int UnconfirmedSaves() { return int(pendingSaves().size()); }
bool AskingAgain() { return askTimer().isActive(); }

void TellSaveFailure(const QString& headline, const QString& reason, const QByteArray& unknownOutcome, const UnconfirmedSave& save,
                     int style, const QString& title) {
  if (!unknownOutcome.isEmpty()) {
    ui::MsgBox(UnknownOutcomeText(unknownOutcome, save), ui::vbOKOnly | ui::vbExclamation, title);
    return;
  }
  // the lost connection undid a revocation: told as one, apart from the headline
  if (save.revocation && reason == db::LostServerText()) {
    ui::MsgBox(headline.trimmed() + QLatin1Char(' ') + db::LostRevocationText(), style, title);
    return;
  }
  ui::MsgBox(headline + reason, style, title);
}

void TellSaveFailure(const QString& headline, const QString& reason, const std::exception& error, const UnconfirmedSave& save,
                     int style, const QString& title) {
  TellSaveFailure(headline, reason, UnknownOutcomeOf(error), save, style, title);
}

QByteArray UnknownOutcomeOf(const std::exception& error) {
  const auto* unknown = dynamic_cast<const db::UnknownOutcomeError*>(&error);
  return unknown ? unknown->mark : QByteArray();
}

bool Line::IsEmpty() const { return code.trimmed().isEmpty(); }

std::optional<QString> ProcessedBy() {
  if (gIsAllowValidate) {
    ui::form<frmTransaction_UserValidation>().ShowModal();
    const QString user = gValidatedUserID.trimmed();
    if (user.isEmpty()) return std::nullopt;
    return user;
  }
  if (!gCurrentUser) return std::nullopt;
  return gCurrentUser->employeecode();
}

void CheckRevenues(std::vector<Line>& lines) {
  clsRevenueCode& revenue = gRevenueCode();
  for (Line& l : lines) {
    if (l.IsEmpty() || !revenue.ValidateRevenue(l.dept)) continue;
    l.dept = revenue.RevenueID();
    l.inventoryCode = revenue.InventoryCode();
    l.description = revenue.Revenue();
    l.withItems = revenue.WithItems();
    l.locationId = revenue.LocationID();
  }
}

Outcome Post(const Request& request, const std::vector<Line>& lines, const QString& processedBy) {
  Outcome out;
  out.examFormType = request.examFormType;

  // Every check comes before the transaction: nothing waits for the user while it is open.
  std::vector<PostedLine> posted;
  for (const Line& l : lines) {
    if (l.IsEmpty()) continue;
    const LineValues values = CheckLine(l);
    if (!values.refusal.isEmpty()) {
      out.error = values.refusal;
      ui::MsgBox(kNotSaved + out.error, ui::vbCritical, kMessage);
      return out;
    }
    posted.push_back({&l, values.quantity, values.amount});
  }
  if (posted.empty()) return out;
  if (!gConn) {
    out.error = QStringLiteral("No user is signed in");
    ui::MsgBox(kNotSaved + out.error, ui::vbCritical, kMessage);
    return out;
  }

  FormTypes formTypes;
  {
    WaitCursor wait;
    out.error = failureOf([&] { formTypes = formTypesOf(*gConn, posted); });
  }
  QByteArray unknown;
  if (out.error.isEmpty())
    out.error = InTransaction([&](db::Connection& conn) { Save(conn, request, processedBy, formTypes, out).run(posted); }, &unknown);
  if (!unknown.isEmpty()) {
    // maybe saved: the headline says neither, and names what to look up
    QStringList codes;
    for (const PostedLine& p : posted) codes << p.line->code;
    QString patient = QStringLiteral("%1, %2 (%3)").arg(request.lastName.trimmed(), request.firstName.trimmed(), request.idNum.trimmed());
    if (!request.cashOrNum.trimmed().isEmpty()) patient += QStringLiteral(" on receipt ") + request.cashOrNum.trimmed();
    const QString told = UnknownOutcomeText(
        unknown, UnconfirmedEntry(QStringLiteral("the charges"), patient, codes,
                                  out.chargeSlipNum.isEmpty() ? QString() : QStringLiteral("charge slip ") + out.chargeSlipNum, out.postDate));
    out = Outcome();
    out.examFormType = request.examFormType;
    out.error = told;
    ui::MsgBox(told, ui::vbExclamation, kMessage);
    return out;
  }
  if (!out.error.isEmpty()) {
    const QString reason = out.error;
    out = Outcome();
    out.examFormType = request.examFormType;
    out.error = reason;
  }
  if (!out.error.isEmpty()) {
    ui::MsgBox(kNotSaved + out.error, ui::vbCritical, kMessage);
    return out;
  }
  out.saved = true;
  out.postedLines = int(posted.size());
  ui::MsgBox(request.savedText + out.chargeSlipNum, ui::vbOKOnly, kMessage);
  return out;
}

bool PrintChargeSlip(const SlipPrint& slip, const std::vector<Line>& lines) {
  try {
    const QStringList codes = FillChargeSlipTable(lines, slip.userId);
    gGlobal().SaveAuditTrail_UserLogFile(gDeptCode, slip.userId,
                                         QStringLiteral("Save / Print Charges for Patient: ") + slip.lastName + QLatin1Char(',') +
                                             slip.firstName + QStringLiteral(" ( ") + slip.chargeSlipNum + QStringLiteral(" - ") +
                                             codes.join(QStringLiteral(", ")) + QStringLiteral(" ) "));
  } catch (const std::exception& e) {
    ui::MsgBox(QStringLiteral("Charge slip not printed! ") + errorText(e), ui::vbCritical, kMessage);
    return false;
  }
  QVariantList parameters = {gCompany, gAddress, slip.userName, slip.chargeSlipNum, slip.idNum, gDeptCode};
  if (!slip.copyLabel.isEmpty()) parameters << slip.copyLabel;
  if (!modMain::Open_Report(modMain::ProgramPath(QStringLiteral("\\Reports\\ChargeSlipNew.rpt")), QStringLiteral("CLINICAL_AREA"), parameters))
    return false;
  modMain::Show_Report(false, QStringLiteral("Charge Slip Printing"), false);
  return true;
}

}  // namespace posting
