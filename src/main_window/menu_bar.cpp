// The main window's menu bar: its menus, what each site shows, and the commands that open forms.
#include <QCursor>
#include <QShortcut>

#include "core/clsCheckAccess.h"
#include "core/frmPassEntry.h"
#include "core/globals.h"
#include "main_window/frmMainMenu.h"
#include "platform/ui/hand_over.h"
#include "components/current_user.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"

namespace {

// The new menu becomes a child of the bar or menu that shows it, and IsShownInMenuBar climbs these
// parents. The parent must be a QMenuBar or a QMenu, because the second cast is unchecked.
QMenu* subMenu(QWidget* parent, const char* name, const QString& caption) {
  auto* menu = new QMenu(caption, parent);
  menu->setObjectName(QString::fromLatin1(name));
  if (auto* bar = qobject_cast<QMenuBar*>(parent))
    bar->addMenu(menu);
  else
    static_cast<QMenu*>(parent)->addMenu(menu);
  return menu;
}

QAction* separator(QMenu* menu, const char* name) {
  QAction* sep = menu->addSeparator();
  sep->setObjectName(QString::fromLatin1(name));
  return sep;
}

}  // namespace

// Creates every item before any of them is shown or hidden, then sets the starting visibility.
// Apply_MenuSiteRules uses these pointers without a null check, so it can run only after this.
void frmMainMenu::Build_MenuBar() {
  mnuBar = new QMenuBar(this);
  mnuBar->setObjectName(QStringLiteral("mnuBar"));

  // Report items run their launchers, commands their forms.
  auto report = [this](QMenu* menu, const char* name, const QString& caption) {
    QAction* item = menu->addAction(caption);
    // The object name is more than a label here: Run_MenuReport looks up the launcher by it, so
    // renaming an item without its launcher row cuts the link between them.
    item->setObjectName(QString::fromLatin1(name));
    ui::connectHandler(item, &QAction::triggered, this, [this, item] { Run_MenuReport(item); });
    return item;
  };
  // The holder is a plain QWidget so that a command can hang from a menu or straight from the bar,
  // as mnuUserLog does.
  auto command = [this](QWidget* holder, const char* name, const QString& caption, const QKeySequence& shortcut,
                        void (frmMainMenu::*handler)()) {
    QAction* item = holder->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    // An example is mnuLedger: it hangs under mnuReportMonthly, which is hidden when gClientName
    // is RAB, yet Ctrl+P still reaches mnuLedger_Click because the window holds the same action.
    if (!shortcut.isEmpty()) {
      item->setShortcut(shortcut);
      // The window holds the shortcut too, so it works whatever the site hides of the menus.
      addAction(item);
    }
    ui::connectHandler(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return item;
  };

  mnuStat = subMenu(mnuBar, "mnuStat", QStringLiteral("Statistical Report"));
  mnuProcedureStatistical = report(mnuStat, "mnuProcedureStatistical", QStringLiteral("Procedure"));
  mnuMedsStat = report(mnuStat, "mnuMedsStat", QStringLiteral("Medicines and Supplies"));

  mnuAuditReport = subMenu(mnuBar, "mnuAuditReport", QStringLiteral("AuditReport"));
  mnuInPatient = report(mnuAuditReport, "mnuInPatient", QStringLiteral("In-Patient"));
  mnuOutPatient = report(mnuAuditReport, "mnuOutPatient", QStringLiteral("Out-Patient"));

  mnuReportMonthly = subMenu(mnuBar, "mnuReportMonthly", QStringLiteral("Reports"));
  mnuProcedure = subMenu(mnuReportMonthly, "mnuProcedure", QStringLiteral("Procedures"));
  mnuABGMonth = report(mnuProcedure, "mnuABGMonth", QStringLiteral("ABG Monthly"));
  mnuABGDaily = report(mnuProcedure, "mnuABGDaily", QStringLiteral("ABG Daily"));
  mnuProcedureStat = report(mnuProcedure, "mnuProcedureStat", QStringLiteral("Statistical Report"));
  mnuMedsSupplies = subMenu(mnuReportMonthly, "mnuMedsSupplies", QStringLiteral("Medicines and Supplies"));
  mnuMedsSuppliesDaily = report(mnuMedsSupplies, "mnuMedsSuppliesDaily", QStringLiteral("Daily Report"));
  mnuMedsSuppliesStat = report(mnuMedsSupplies, "mnuMedsSuppliesStat", QStringLiteral("Statistical Report"));
  mnuMedsSupsSep = separator(mnuReportMonthly, "mnuMedsSupsSep");
  mnuMonthRepMonth = report(mnuReportMonthly, "mnuMonthRepMonth", QStringLiteral("Monthly Report"));
  mnuMonthIncome = subMenu(mnuReportMonthly, "mnuMonthIncome", QStringLiteral("Income Report"));
  menuIncomeReportDetailed = report(mnuMonthIncome, "menuIncomeReportDetailed", QStringLiteral("Detailed"));
  menuIncomeReportSummary = report(mnuMonthIncome, "menuIncomeReportSummary", QStringLiteral("Summary"));
  mnuABGReport = report(mnuReportMonthly, "mnuABGReport", QStringLiteral("Monthly ABG Report"));
  mnuCensus = subMenu(mnuReportMonthly, "mnuCensus", QStringLiteral("Monthly Census Report"));
  mnuABGExam = report(mnuCensus, "mnuABGExam", QStringLiteral("ABG Exam"));
  mnuProcedureCensus = report(mnuCensus, "mnuProcedureCensus", QStringLiteral("Procedure Census Report"));
  mnuSuppliesCensus = report(mnuCensus, "mnuSuppliesCensus", QStringLiteral("Supplies Census Report"));
  mnuSummary = subMenu(mnuReportMonthly, "mnuSummary", QStringLiteral("Pulmonary Summary Report"));
  mnuInSummary = report(mnuSummary, "mnuInSummary", QStringLiteral("In Patient Summary Report"));
  mnuOutSummary = report(mnuSummary, "mnuOutSummary", QStringLiteral("Out Patient Summary Report"));
  mnuCashSummary = report(mnuSummary, "mnuCashSummary", QStringLiteral("Cash Patient Summary Report"));
  mnuPrepaid = report(mnuSummary, "mnuPrepaid", QStringLiteral("Prepaid Summary Report"));
  menuRental = report(mnuReportMonthly, "menuRental", QStringLiteral("Equipment Rental Report"));
  mnuMonthlyReportSupplies =
      report(mnuReportMonthly, "mnuMonthlyReportSupplies", QStringLiteral("Pulmonary Monthly Report Supplies"));
  mnuStation = report(mnuReportMonthly, "mnuStation", QStringLiteral("Requests From Stations"));
  mnuStockCard = report(mnuReportMonthly, "mnuStockCard", QStringLiteral("Pulmonary On-Hand Stockcard Report"));
  mnu2 = separator(mnuReportMonthly, "mnu2");
  mnuLedger = command(mnuReportMonthly, "mnuLedger", QStringLiteral("Patient Ledger"), QKeySequence(Qt::CTRL | Qt::Key_P),
                      &frmMainMenu::mnuLedger_Click);

  mnuReport = subMenu(mnuBar, "mnuReport", QStringLiteral("Daily Income Report"));
  mnuCharge = report(mnuReport, "mnuCharge", QStringLiteral("Charge Patients (In/Out)"));
  mnuCash = report(mnuReport, "mnuCash", QStringLiteral("Cash Patients"));
  mnuAll = report(mnuReport, "mnuAll", QStringLiteral("All Patients"));

  mnuUserLog = command(mnuBar, "mnuUserLog", QStringLiteral("User Log"), QKeySequence(), &frmMainMenu::mnuUserLog_Click);

  mnuOthers = subMenu(mnuBar, "mnuOthers", QStringLiteral("Others"));
  mnuNebulazation = command(mnuOthers, "mnuNebulazation", QStringLiteral("Aerosol Therapy"),
                            QKeySequence(Qt::CTRL | Qt::Key_N), &frmMainMenu::mnuNebulazation_Click);

  mnuMaintenance = subMenu(mnuBar, "mnuMaintenance", QStringLiteral("File Maintenance"));
  mnuCancelResult = command(mnuMaintenance, "mnuCancelResult", QStringLiteral("Result Cancellation"), QKeySequence(),
                            &frmMainMenu::mnuCancelResult_Click);
  mnuLock = command(mnuMaintenance, "mnuLock", QStringLiteral("Lock Computer"), QKeySequence(Qt::CTRL | Qt::Key_L),
                    &frmMainMenu::mnuLock_Click);
  mnuPending = command(mnuMaintenance, "mnuPending", QStringLiteral("Pending Request"), QKeySequence(Qt::Key_F1),
                       &frmMainMenu::mnuPending_Click);
  mnuInRequest = command(mnuMaintenance, "mnuInRequest", QStringLiteral("In-Patient Request Entry"),
                         QKeySequence(Qt::Key_F2), &frmMainMenu::mnuInRequest_Click);
  mnuPharma = command(mnuMaintenance, "mnuPharma", QStringLiteral("Pharmacy Request Entry"), QKeySequence(Qt::Key_F3),
                      &frmMainMenu::mnuPharma_Click);
  mnuCSR = command(mnuMaintenance, "mnuCSR", QStringLiteral("CSR Request Entry"), QKeySequence(Qt::Key_F4),
                   &frmMainMenu::mnuCSR_Click);
  mnuCancellation = command(mnuMaintenance, "mnuCancellation", QStringLiteral("Request Cancellation"),
                            QKeySequence(Qt::Key_F5), &frmMainMenu::mnuCancellation_Click);
  // This item and the next are passed an empty key sequence on purpose, so that command() does not
  // add them to the window. Their keys are set further down.
  mnuChargeslipSetting = command(mnuMaintenance, "mnuChargeslipSetting", QStringLiteral("Change Chargeslip Settings"), QKeySequence(),
                                 &frmMainMenu::mnuChargeslipSetting_Click);
  mnuSearchCSlip = command(mnuMaintenance, "mnuSearchCSlip", QStringLiteral("Search ChargeSlip"), QKeySequence(),
                           &frmMainMenu::mnuSearchCSlip_Click);
  // A hidden item's shortcut does not fire: the window holds these two itself.
  mnuChargeslipSetting->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  mnuSearchCSlip->setShortcut(QKeySequence(Qt::Key_F6));
  const std::pair<QAction*, void (frmMainMenu::*)()> hiddenItems[] = {{mnuChargeslipSetting, &frmMainMenu::mnuChargeslipSetting_Click},
                                                                       {mnuSearchCSlip, &frmMainMenu::mnuSearchCSlip_Click}};
  // The key is read back from each item, so both setShortcut calls must come before this loop. An
  // item made visible again would share its sequence with the QShortcut on the window, and Qt
  // treats two live holders of one sequence as ambiguous and triggers neither.
  for (const auto& [item, handler] : hiddenItems) {
    item->setVisible(false);
    auto* key = new QShortcut(item->shortcut(), this);
    key->setObjectName(item->objectName() + QStringLiteral("Key"));
    ui::connectHandler(key, &QShortcut::activated, this, [this, handler] { (this->*handler)(); });
  }

  // As designed, before the site rules: the dispatcher's own pop-up menus and the site items hidden.
  for (QMenu* menu : {mnuStat, mnuAuditReport, mnuReport, mnuProcedure, mnuMedsSupplies, mnuCensus, mnuSummary})
    menu->menuAction()->setVisible(false);
  // Of everything hidden here, mnuStat, mnuReport and mnuAll are not touched by
  // Apply_MenuSiteRules and stay hidden after it. Hiding a menu leaves the flags of its items
  // alone, so mnuCharge still counts as visible by itself although mnuReport is not.
  for (QAction* item : {mnuMedsSupsSep, menuRental, mnuAll}) item->setVisible(false);
}

// Each flag is set outright from the site, not toggled, so the result does not depend on what was
// shown before and a second call changes nothing.
void frmMainMenu::Apply_MenuSiteRules() {
  const bool zelt = gClientName == QLatin1String("ZELT");
  const bool rab = gClientName == QLatin1String("RAB");
  const bool qas = AtQasSite();

  mnuSummary->menuAction()->setVisible(zelt);
  menuRental->setVisible(zelt);

  // Showing a nested menu does not show the menu above it. At RAB mnuCensus is switched on while
  // mnuReportMonthly is switched off, so IsShownInMenuBar is false for mnuCensus and its items.
  mnuCensus->menuAction()->setVisible(rab);
  mnuReportMonthly->menuAction()->setVisible(!rab);
  mnuABGReport->setVisible(!rab);
  mnuMonthlyReportSupplies->setVisible(!rab);
  mnuAuditReport->menuAction()->setVisible(rab);

  // The reports swap in two groups: the monthly and income reports show at the sites that
  // AtQasSite does not name, and the procedure and supplies menus with their separator show at
  // those it does.
  mnuMonthRepMonth->setVisible(!qas);
  mnuMonthIncome->menuAction()->setVisible(!qas);
  mnuProcedure->menuAction()->setVisible(qas);
  mnuMedsSupplies->menuAction()->setVisible(qas);
  mnuMedsSupsSep->setVisible(qas);
}

// Climbs from the item to the bar and gives up at the first hidden menu. For mnuABGExam it tests
// the item, then mnuCensus, then mnuReportMonthly, and arrives at mnuBar. Only visibility flags
// count, so the answer does not depend on a menu being open.
bool frmMainMenu::IsShownInMenuBar(const QAction* item) const {
  if (!item->isVisible()) return false;
  QWidget* holder = qobject_cast<QWidget*>(item->parent());
  // A menu's own action is a child of that same menu, so for such an item the climb starts from
  // whatever holds the menu.
  if (auto* menu = qobject_cast<QMenu*>(holder); menu && item == menu->menuAction()) holder = menu->parentWidget();
  while (auto* menu = qobject_cast<QMenu*>(holder)) {
    if (!menu->menuAction()->isVisible()) return false;
    holder = menu->parentWidget();
  }
  // The climb stops at the first holder that is not a menu. An item that hangs from anything but
  // this bar is reported as not shown.
  return holder == mnuBar;
}

// A menu whose entry is hidden in the bar can still pop up here, since the flag belongs to the
// entry and not to the menu window. popup() returns at once, without waiting for a choice.
void frmMainMenu::PopupMenu(QMenu* menu) {
  m_lastPopup = menu;
  menu->popup(QCursor::pos());
}

bool frmMainMenu::WithRights(const QString& RightsID) {
  // The checker is created at the first question and kept, but the employee code is read at each
  // call, so a change of the signed-in user takes effect without a new checker. gCurrentUser must
  // be set by then.
  if (!m_checkAccess) m_checkAccess = std::make_unique<clsCheckAccess>();
  return m_checkAccess->WithRights(gCurrentUser->employeecode(), RightsID);
}

bool frmMainMenu::Granted(const QString& RightsID) {
  if (WithRights(RightsID)) return true;
  ui::MsgBox(QStringLiteral("Access denied"), ui::vbCritical);
  return false;
}

// Opens the patient list with its patient type fixed to the first entry and the cash-patient
// controls out of the way. The controls are found by object name and set through Qt properties, so
// this code needs no header of that form, and a control that is not found is skipped.
void frmMainMenu::Open_PatientList() {
  ui::OpenForm(QStringLiteral("frmListPatient"), ui::Showing::Modal, [](ui::Form& list) {
    auto* type = list.findChild<QWidget*>(QStringLiteral("cboPatientType"));
    if (type) type->setEnabled(false);
    if (auto* add = list.findChild<QWidget*>(QStringLiteral("cmdAddCashPatient"))) add->hide();
    // Disabling the box stops only the user; the code can still change its selection.
    if (type) type->setProperty("currentIndex", 0);
    for (int i : {0, 1})
      if (QWidget* label = ui::ControlArrayElement(list, QStringLiteral("lblCashPatient"), i))
        label->setProperty("text", QString());
  });
}

// ---------------------------------------------------------------------------------------------
// Commands

void frmMainMenu::mnuLedger_Click() {
  if (Granted(ButtonRight(QStringLiteral("frmPatientLedger")))) ui::OpenForm(QStringLiteral("frmPatientLedger"));
}

void frmMainMenu::mnuUserLog_Click() {
  // Access depends on what the password form reports, not on a numbered right. If that form could
  // not be opened there is no answer to read, so the command ends without a message.
  if (!ui::OpenForm(QStringLiteral("frmPassEntry"))) return;
  if (ui::form<frmPassEntry>().CanAccess())
    ui::OpenForm(QStringLiteral("frmTrails"));
  else
    ui::MsgBox(QStringLiteral("You are not authorized to edit USER SETTINGS."), ui::vbInformation, QStringLiteral("Message"));
}

void frmMainMenu::mnuNebulazation_Click() { ui::OpenForm(QStringLiteral("frmNebulization")); }

void frmMainMenu::mnuCancelResult_Click() {
  if (Granted(QStringLiteral("20"))) ui::OpenForm(QStringLiteral("frmCancelResult"));
}

void frmMainMenu::mnuLock_Click() { ui::OpenForm(QStringLiteral("frmStandBy")); }

// Unlike Show_PendingRequests, this does not ask Any_PendingRequest first, so F1 goes to the list
// even when nothing is pending.
void frmMainMenu::mnuPending_Click() {
  ui::OpenForm(QStringLiteral("frmCommunication"), ui::Showing::Modeless);
}

void frmMainMenu::mnuInRequest_Click() {
  if (Granted(QStringLiteral("3"))) Open_PatientList();
}

void frmMainMenu::mnuPharma_Click() {
  if (Granted(ButtonRight(QStringLiteral("frmPHEntry"))))
    ui::OpenForm(QStringLiteral("frmPHEntry"), ui::Showing::Modeless);
}

void frmMainMenu::mnuCSR_Click() {
  if (Granted(ButtonRight(QStringLiteral("frmCSEntry"))))
    ui::OpenForm(QStringLiteral("frmCSEntry"), ui::Showing::Modeless);
}

void frmMainMenu::mnuChargeslipSetting_Click() { ui::OpenForm(QStringLiteral("frmChargeslipsetting")); }

void frmMainMenu::mnuSearchCSlip_Click() { ui::OpenForm(QStringLiteral("frmChargeSlipSearch")); }

// The checks run in order: the right, then the form, then the query. A refused user or an
// unavailable form therefore costs no trip to the database.
void frmMainMenu::mnuCancellation_Click() {
  if (!Granted(QStringLiteral("8"))) return;
  // The list of cancellable requests comes with the result work list.
  if (!ui::FormAvailable(QStringLiteral("frmResultEntry"))) return;
  m_rs = gConn->Execute(QStringLiteral("Clinical_Area..sp_PulmoGetCancelRequest"));
  // A statement that returned no open result counts as nobody found, and the test order keeps
  // Eof() from being asked of it. The answer is taken before Close(), as only the presence of a
  // row matters here.
  const bool none = !m_rs.IsOpen() || m_rs.Eof();
  m_rs.Close();
  if (none) {
    ui::MsgBox(QStringLiteral("No Patient Found."), ui::vbOKOnly, QStringLiteral("Message"));
    return;
  }
  // Set only after every early return, so an attempt that ends sooner leaves the mode as it was.
  // It is not set back here: opening the same form as the result work list needs false assigned
  // first.
  gIsCancelMode = true;
  ui::OpenForm(QStringLiteral("frmResultEntry"));
}

// Timer1_Timer shows this label in the same branch that may start Bonzi's announcement, so he may
// still be talking when it is clicked; true has him silenced first.
void frmMainMenu::Label1_Click() { Open_RequestList(true); }
