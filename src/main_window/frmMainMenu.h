#pragma once
// The program's main window: the hub from which every function is reached. A column of category
// buttons with the sub-menu buttons of the chosen category, a menu bar, a strip of notice buttons
// along the top, the logo panel and the status bar. Unloading it logs the user out.
//
// What other forms touch: Timer1 (the request forms start it again after a save), tmrNotice and
// tmrMerlin (the discharge-notice list), BonziCharacter (the out-patient request form),
// lblChargeslip (the charge-slip counter), the window state (the lock screen).
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVector>

#include <memory>

#include "platform/db/recordset.h"
#include "platform/ui/form.h"

class clsCheckAccess;
namespace agent {
class Agent;
class Character;
}  // namespace agent

// Tells the result work list whether it opens as the request-cancellation list (true) or as the
// result work list (false); set by the main window just before it opens the list.
extern bool gIsCancelMode;

class frmMainMenu : public ui::Form {
  Q_OBJECT
 public:
  frmMainMenu();
  ~frmMainMenu() override;

  static QString VersionCaption();

  // --- left: the menu panel ---
  QWidget* picMainMenu;
  QVector<QPushButton*> cmdMainMenu;   // categories; the last element stays hidden
  QVector<QToolButton*> fltSubMenu;    // sub-menu buttons of the chosen category
  QVector<QLabel*> lblSubMenus;        // the caption under each sub-menu button

  // --- top strip ---
  QPushButton* cmdPackage;
  QToolButton* btnTransaction;
  QLabel* Label2;
  QPushButton* cmdPending;
  QLabel* Label1;
  QPushButton* cmdCommunication;
  QLabel* labelnext;

  // --- right: the logo panel ---
  QLabel* picLogo;
  QLabel* Label4;
  QLabel* lblChargeslip;

  // --- bottom: the status bar; the user's name and the server name sit after their captions ---
  QStatusBar* StatusBar1;
  QLabel* lblUserCaption;
  QLabel* lblUser;
  QLabel* lblServerCaption;
  QLabel* lblServer;
  QLabel* lblDate;
  QLabel* lblTime;

  // --- timers; the pending poll restarts when Timer1 is started again ---
  QTimer* Timer1;
  QTimer* Timer2;
  QTimer* Timer7;
  QTimer* Timer8;
  QTimer* tmrNotice;
  QTimer* tmrMerlin;
  QTimer* tmrLight;
  QTimer* tmrDoc1;

  // --- notice characters (merlin on Agent1, Bonzi on Agent2); BonziCharacter is null until loaded ---
  agent::Agent* Agent1 = nullptr;
  agent::Agent* Agent2 = nullptr;
  agent::Character* BonziCharacter = nullptr;

  // --- menu bar ---
  QMenuBar* mnuBar;
  QMenu* mnuStat;
  QAction* mnuProcedureStatistical;
  QAction* mnuMedsStat;
  QMenu* mnuAuditReport;
  QAction* mnuInPatient;
  QAction* mnuOutPatient;
  QMenu* mnuReportMonthly;
  QMenu* mnuProcedure;
  QAction* mnuABGMonth;
  QAction* mnuABGDaily;
  QAction* mnuProcedureStat;
  QMenu* mnuMedsSupplies;
  QAction* mnuMedsSuppliesDaily;
  QAction* mnuMedsSuppliesStat;
  QAction* mnuMedsSupsSep;
  QAction* mnuMonthRepMonth;
  QMenu* mnuMonthIncome;
  QAction* menuIncomeReportDetailed;
  QAction* menuIncomeReportSummary;
  QAction* mnuABGReport;
  QMenu* mnuCensus;
  QAction* mnuABGExam;
  QAction* mnuProcedureCensus;
  QAction* mnuSuppliesCensus;
  QMenu* mnuSummary;
  QAction* mnuInSummary;
  QAction* mnuOutSummary;
  QAction* mnuCashSummary;
  QAction* mnuPrepaid;
  QAction* menuRental;
  QAction* mnuMonthlyReportSupplies;
  QAction* mnuStation;
  QAction* mnuStockCard;
  QAction* mnu2;
  QAction* mnuLedger;
  QMenu* mnuReport;
  QAction* mnuCharge;
  QAction* mnuCash;
  QAction* mnuAll;
  QAction* mnuUserLog;
  QMenu* mnuOthers;
  QAction* mnuNebulazation;
  QMenu* mnuMaintenance;
  QAction* mnuCancelResult;
  QAction* mnuLock;
  QAction* mnuPending;
  QAction* mnuInRequest;
  QAction* mnuPharma;
  QAction* mnuCSR;
  QAction* mnuCancellation;
  // Hidden for the whole run; their shortcuts open the forms.
  QAction* mnuChargeslipSetting;
  QAction* mnuSearchCSlip;

  // The chosen category (0 Data Entry ... 4 Quit Application) and its code (1, 10, 20, 30, 40).
  int ChosenCategory() const { return m_category; }
  int CategoryCode() const { return m_categoryCode; }

  // Whether a menu item shows in the menu bar (its own flag and those of the menus above it).
  bool IsShownInMenuBar(const QAction* item) const;
  // The menu last popped up by a sub-menu button (null before any).
  QMenu* LastPopupMenu() const { return m_lastPopup; }

  // The captions of the windows open beside this one and `besides` (those Unload_OpenWindows
  // closes), in alphabetical order.
  QStringList OpenWindowTitles(const QWidget* besides = nullptr) const;
  // Unloads every window open beside this one and `besides`, each as its own closing does (a
  // question about unsaved work included). False as soon as one stays open.
  bool Unload_OpenWindows(const QWidget* besides = nullptr);
  // The signed-in user and server in the status bar.
  void Show_SignedInUser();

  // --- event handlers ---
  void cmdMainMenu_Click(int Index);
  void fltSubMenu_Click(int Index);
  void cmdCommunication_Click();
  void cmdPending_Click();
  void cmdPackage_Click();
  void btnTransaction_Click();
  void Label1_Click();
  void Form_KeyDown(int KeyCode, int Shift);

  // Menu-bar commands.
  void mnuLedger_Click();
  void mnuUserLog_Click();
  void mnuNebulazation_Click();
  void mnuCancelResult_Click();
  void mnuLock_Click();
  void mnuPending_Click();
  void mnuInRequest_Click();
  void mnuPharma_Click();
  void mnuCSR_Click();
  void mnuCancellation_Click();
  void mnuChargeslipSetting_Click();
  void mnuSearchCSlip_Click();
  // Menu-bar report launchers: every report item runs its launcher through this.
  void Run_MenuReport(QAction* item);

  // Timers and notices.
  void Timer1_Timer();
  void Timer2_Timer();
  void tmrNotice_Timer();
  void tmrMerlin_Timer();
  void Timer7_Timer();
  void Timer8_Timer();
  void tmrLight_Timer();
  void Play_BonziNotice();
  void Play_MerlinNotice();
  void Show_PendingRequests();
  void Open_ChargeEntry();
  void Open_DischargeNotice();

  // The sub-menu dispatcher: runs the item at Index of the chosen category.
  void Run_SubMenu(int Index);
  // The right that the sub-menu button opening `formName` checks; every other road to the form
  // (menu item, shortcut key) checks the same. "" when its button needs none.
  static QString ButtonRight(const QString& formName);
  // The discharge-notice road behind its right, whether its button or Merlin leads to it.
  void Discharge_Notice();

  // Asks "Are you sure you want to exit the program?"; true on Yes.
  static bool ConfirmExit();

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The two sites that share their own background, menus and report pop-ups.
  static bool AtQasSite();
  // The windows open beside this one and `besides`; the notice characters are this window's own.
  QList<QWidget*> OpenWindows(const QWidget* besides) const;

  void Build_MainMenu();
  void Create_MainMenuButtons(const QStringList& captions);
  void Arrange_MainMenu(int Index);
  void Load_SubMenu();
  void Show_SubMenuButtons(const QStringList& captions);
  void Order_MenuTabs(int shown);
  void Set_SubMenuToolTips(const QStringList& tips);

  void Build_MenuBar();
  void Apply_MenuSiteRules();
  void Apply_SitePictures();
  void PopupMenu(QMenu* menu);
  // Whether the signed-in user holds the numbered right (asked anew at every click).
  bool WithRights(const QString& RightsID);
  // The same, showing "Access denied" on refusal.
  bool Granted(const QString& RightsID);
  void Open_PatientList();
  // Runs sp_PulmoCommunication; true when a pending request comes back.
  bool Any_PendingRequest();
  // The nurse-request list, modeless, when requests are pending; otherwise "No data found."
  // (Bonzi told to stop and hide first when asked).
  void Open_RequestList(bool hideBonzi);
  void Hide_Bonzi();

  void Run_CensusReport(bool allPatients);
  void Run_TransactionReport();
  void Run_StatisticalReport();

  void Update_StatusClock();
  // Shows, in the status bar, that the server's answer to a save (or its outcome) is waited for, then
  // pauses before the next try (the server engine's outcome wait).
  bool Show_OutcomeWait(int waitedMsecs);

  std::unique_ptr<clsCheckAccess> m_checkAccess;
  std::unique_ptr<agent::Agent> m_agent1, m_agent2;
  db::Recordset m_rs;
  QPixmap m_background;
  QString m_subMenuBack;
  QTimer* m_statusClock = nullptr;
  QTimer* m_outcomeWaitOver = nullptr;
  QMenu* m_lastPopup = nullptr;
  int m_category = 0;
  int m_categoryCode = 1;
  // Kept between ticks by the notice timers.
  int m_blinkStep = 0;
  int m_marquee = 0;
  bool m_package8Toggle = false;
};
