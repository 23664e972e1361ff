// The polling timers and the notices of the main window: pending nurse requests (the blinking
// indicator and Bonzi), discharge notices (Merlin) and package requests (the blinking button);
// with the two dispatcher items that need more than opening a form.
//
// The polls run every second or few on every workstation, for as long as the program is open: a
// poll that fails (database busy, a statement error) is skipped without troubling the user and
// tried again at the next tick, and each reads on the program's own connection, which a failed
// unlock cannot take away.
//
// Forms of other subsystems are reached through the form table, their inputs and results as Qt
// properties: `Valid` (bool) and `IDNum` (text) of the discharge-notice list, `IDNum` of the
// clearance form; `IdNumber`, `CashBasis`, `CashOrNum`, `CashPrice`, `NurseCommnunication` and
// `ShowListPatient` of the out-patient request form.
#include <QDate>
#include <QSet>
#include <QVariant>

#include <exception>
#include <optional>

#include "core/globals.h"
#include "main_window/frmMainMenu.h"
#include "platform/ui/hand_over.h"
#include "patients/clsOutpatientSearch.h"
#include "platform/clock.h"
#include "platform/agent/agent.h"
#include "platform/db/connection.h"
#include "platform/db/values.h"
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"

namespace {

// One cycle of the pending indicator, pale yellow to dark olive and back (VB &HBBGGRR values).
constexpr unsigned kBlinkColours[12] = {0xC0FFFF, 0x80FFFF, 0xFFFF, 0xC0C0, 0x8080, 0x4040,
                                        0x4040,   0x8080,   0xC0C0, 0xFFFF, 0x80FFFF, 0xC0FFFF};
constexpr unsigned kPackageDark = 0x4040;
constexpr unsigned kPackageLight = 0xC0FFFF;

const QString kHoliday = QStringLiteral("Today is Holiday");
const QString kPackageCount = QStringLiteral(
    "SELECT COUNT(*) RecCount FROM STATION..tbNurseLogBook A Where Isnull(A.Packageid,'') <> '' And A.RevenueID = 'PA' "
    "And RecordStatus = 'X' And A.RequestPrintDate Is Null");

QString vbColourName(unsigned bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF).name(); }

// Sets the back colour through the widget's style sheet, keeping its other rules (the label's
// fore colour differs by site).
void setBackColour(QWidget* w, unsigned bgr) {
  QStringList rules;
  for (const QString& rule : w->styleSheet().split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (!rule.trimmed().startsWith(QLatin1String("background-color"))) rules << rule.trimmed();
  rules << QStringLiteral("background-color: ") + vbColourName(bgr);
  w->setStyleSheet(rules.join(QStringLiteral("; ")) + QLatin1Char(';'));
}

// Runs one poll's statement and reads its count; nothing when the statement failed. A failure is
// written to the program's log when the poll starts failing and when it works again; the user is
// not interrupted.
std::optional<int> pollCount(const char* poll, const QString& statement, const char* field) {
  static QSet<QString> failing;
  const QString name = QString::fromLatin1(poll);
  int count = 0;
  try {
    // A poll finding the database busy skips its tick at once instead of holding up the window.
    db::NoWaiting noWaiting(*gConn);
    db::Recordset rs = gConn->Execute(statement);
    if (rs.IsOpen() && !rs.Eof()) count = int(db::Number(rs[QString::fromLatin1(field)].Value()));
    rs.Close();
  } catch (const std::exception& e) {
    if (!failing.contains(name)) qWarning("%s failed, tried again at the next tick: %s", poll, e.what());
    failing.insert(name);
    return std::nullopt;
  }
  if (failing.remove(name)) qInfo("%s works again", poll);
  return count;
}

// VB's Enabled = True: a timer already running keeps its phase.
void enable(QTimer* timer) {
  if (!timer->isActive()) timer->start();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pending nurse requests

void frmMainMenu::Timer1_Timer() {
  const std::optional<int> pending =
      pollCount("The pending-request poll", QStringLiteral("Clinical_area..sp_PulmoCheckPending"), "TotalPending");
  if (!pending) return;
  if (*pending > 0) {
    cmdCommunication->setVisible(gIsCommunicationButtonEnable);
    Label1->show();
    enable(Timer2);
    if (gIsAllowBonzi) Play_BonziNotice();
  } else {
    Timer2->stop();
    Label1->hide();
    cmdCommunication->hide();
    Hide_Bonzi();
  }
}

void frmMainMenu::Play_BonziNotice() {
  // Queued again only once the last announcement has run: the poll ticks faster than Bonzi talks.
  if (!BonziCharacter || !BonziCharacter->IsIdle()) return;
  agent::Character& bonzi = *BonziCharacter;
  const QString pending = QStringLiteral("You have a pending request!");
  const QString checkList = QStringLiteral("Check your pending request list!");
  bonzi.Play(QStringLiteral("Wave"));
  bonzi.MoveClear();
  bonzi.Show();
  bonzi.Play(QStringLiteral("MailCheckFull"));
  bonzi.Speak(pending);
  bonzi.Play(QStringLiteral("MailNext"));
  bonzi.Speak(pending);
  bonzi.Speak(pending);
  bonzi.Play(QStringLiteral("MailReturn"));
  bonzi.Play(QStringLiteral("GetAttention"));
  bonzi.Speak(pending);
  bonzi.Speak(checkList);
  bonzi.Speak(pending);
  bonzi.Speak(checkList);
  bonzi.Play(QStringLiteral("idle1_1"));
}

void frmMainMenu::Hide_Bonzi() {
  if (!BonziCharacter) return;
  BonziCharacter->Stop();
  BonziCharacter->Hide();
}

void frmMainMenu::Timer2_Timer() {
  setBackColour(gIsCommunicationButtonEnable ? static_cast<QWidget*>(cmdCommunication) : Label1,
                kBlinkColours[m_blinkStep]);
  m_blinkStep = (m_blinkStep + 1) % 12;
}

void frmMainMenu::Show_PendingRequests() {
  try {
    if (!Any_PendingRequest()) {
      Hide_Bonzi();
      ui::MsgBox(QStringLiteral("No data found."), ui::vbOKOnly, QStringLiteral("Message"));
      return;
    }
    ui::OpenForm(QStringLiteral("frmCommunication"), ui::Showing::Modeless);
  } catch (const std::exception& e) {
    m_rs = db::Recordset();
    ui::MsgBox(QString::fromUtf8(e.what()));
  }
}

// ---------------------------------------------------------------------------------------------
// Discharge notices

void frmMainMenu::tmrNotice_Timer() {
  tmrNotice->stop();
  const std::optional<int> notices = pollCount(
      "The discharge-notice poll", QStringLiteral("Clinical_Area..sp_Pulmo_LoadDischargeNoticeCount "), "recCount");
  if (notices) {
    tmrMerlin->stop();
    if (*notices > 0) {
      Play_MerlinNotice();
      tmrMerlin->start();
    } else if (agent::Character* merlin = Agent1 ? Agent1->Characters(QStringLiteral("merlin")) : nullptr) {
      merlin->Hide();
    }
  }
  // Also after a failure: the poll must go on.
  tmrNotice->start();
}

void frmMainMenu::tmrMerlin_Timer() { Play_MerlinNotice(); }

void frmMainMenu::Play_MerlinNotice() {
  agent::Character* merlin = Agent1 ? Agent1->Characters(QStringLiteral("merlin")) : nullptr;
  // Both notice timers ask every 3 seconds and the announcement lasts longer: queue it only when
  // the last one has run.
  if (!merlin || !merlin->IsIdle()) return;
  // Over no control: not the menu bar, nor the boxes of a form opened at the top left.
  merlin->MoveClear();
  merlin->Show();
  merlin->Play(QStringLiteral("announce"));
  merlin->Speak(QStringLiteral("You have discharge notice."));
}

void frmMainMenu::Open_DischargeNotice() {
  // No poll or announcement while the user chooses a notice.
  tmrNotice->stop();
  tmrMerlin->stop();
  if (agent::Character* merlin = Agent1 ? Agent1->Characters(QStringLiteral("merlin")) : nullptr) {
    merlin->Stop();
    merlin->Hide();
  }
  // Counts the notices again and restarts the poll at the end, also when a form failed.
  struct Recount {
    frmMainMenu* window;
    ~Recount() { window->tmrNotice_Timer(); }
  } recount{this};
  ui::Form* list = ui::OpenForm(QStringLiteral("frmDischargeNotice"));
  if (list && list->property("Valid").toBool()) {
    const QString idNum = list->property("IDNum").toString();
    ui::OpenForm(QStringLiteral("frmClearPatient"), ui::Showing::Modal,
                         [&idNum](ui::Form& clear) { clear.setProperty("IDNum", idNum); });
  }
}

// ---------------------------------------------------------------------------------------------
// Package requests

void frmMainMenu::Timer7_Timer() {
  const std::optional<int> waiting = pollCount("The package-request poll", kPackageCount, "recCount");
  if (!waiting) return;
  if (*waiting > 0) {
    enable(Timer8);
    cmdPackage->show();
  } else {
    Timer8->stop();
    cmdPackage->hide();
  }
}

void frmMainMenu::Timer8_Timer() {
  m_package8Toggle = !m_package8Toggle;
  setBackColour(cmdPackage, m_package8Toggle ? kPackageDark : kPackageLight);
  const std::optional<int> waiting = pollCount("The package-request poll", kPackageCount, "recCount");
  if (!waiting || *waiting > 0) return;
  cmdPackage->hide();
  Timer8->stop();
}

// ---------------------------------------------------------------------------------------------
// Holiday marquee

void frmMainMenu::tmrLight_Timer() {
  if (m_marquee > kHoliday.size()) {
    m_marquee = 1;
    return;
  }
  labelnext->setText(kHoliday.left(m_marquee));
  ++m_marquee;
}

// ---------------------------------------------------------------------------------------------
// Out-patient charge entry

void frmMainMenu::Open_ChargeEntry() {
  // Told before the user picks a patient for nothing.
  if (!ui::FormAvailable(QStringLiteral("frmOutRequest"))) return;
  clsOutpatientSearch search;
  if (!search.ValidatePatient(QString())) return;
  if (!search.BillingDate().isEmpty() &&
      QDate::fromString(search.AdmDate(), QStringLiteral("MM/dd/yyyy")) == clk::workstationNow().date()) {
    ui::MsgBox(QStringLiteral("Cannot post charges because the patient's account has already been closed. \r\n"
                              "Please contact BILLING DEPARTMENT for further instructions."),
               ui::vbExclamation, QStringLiteral("Closed Bill"));
    return;
  }
  const QString idNumber = search.IdNumber();
  // The screen reads its patient while it loads: the properties come first.
  ui::Form* charge = ui::FormForHandOver(QStringLiteral("frmOutRequest"));
  if (!charge) return;
  charge->setProperty("IdNumber", idNumber);
  charge->setProperty("CashBasis", false);
  charge->setProperty("CashOrNum", QString());
  charge->setProperty("CashPrice", 0.0);
  charge->setProperty("NurseCommnunication", false);
  charge->setProperty("ShowListPatient", true);
  charge->ShowModal();
}
