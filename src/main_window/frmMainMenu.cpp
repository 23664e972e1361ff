/*
 * Builds the main window, starts the polling and turns clicks on a two-level menu into functions
 * of the program. The constructor creates the widgets and timers, and Form_Load then fills them
 * for the signed-in user and the site, so it needs gCurrentUser and the connections in place. A
 * category click sets m_category, rearranges the panel and loads the sub-menu buttons, whose
 * clicks end in Run_SubMenu. Leaving runs the other way: the other windows close first, then the
 * timers stop, and only then is the login row closed.
 */
#include "main_window/frmMainMenu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

#include "core/clsCheckAccess.h"
#include "core/globals.h"
#include "core/modMain.h"
#include "core/modMain_lookups.h"
#include "core/request_posting.h"
#include "main_window/frmshow.h"
#include "main_window/pictures.h"
#include "patients/clsCashPatientSearch.h"
#include "platform/agent/agent.h"
#include "platform/clock.h"
#include "components/current_user.h"
#include "platform/components/drug.h"
#include "platform/components/drug_list.h"
#include "platform/db/pg_engine.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/hand_over.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "platform/db/statement.h"

bool gIsCancelMode = false;
// The constant exists only so that the registration runs during static initialization; the lambda
// puts the flag back to false at a globals reset.
[[maybe_unused]] static const bool kCancelModeReset = RegisterGlobalsReset([] { gIsCancelMode = false; });

namespace {

// The window was laid out in twips; 15 of them make a pixel.
constexpr int tw(int twips) { return twips / 15; }

// Whole pixels, as tw drops the remainder: the panel is 153 by 553, a category 28 high, a sub-menu
// button 60 by 40. The step of 53 exceeds the button's height to leave room for the caption below
// it.
constexpr int kMenuPanelWidth = tw(2295);
constexpr int kMenuPanelHeight = tw(8295);
constexpr int kCategoryHeight = tw(420);
constexpr int kSubMenuHeight = tw(600);
constexpr int kSubMenuStep = tw(800);
constexpr int kSubMenuWidth = tw(900);
// Reports, with seven entries, uses all of these buttons. An eighth entry in a category would not
// be shown unless this count grew too.
constexpr int kSubMenuCount = 7;

// VB colours are &HBBGGRR.
QString vbColour(unsigned bgr) {
  // The lowest byte is red, so the bytes come out reversed: 0x832C16 becomes "#162c83".
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF).name();
}

const QString kWindowBack = vbColour(0x832C16);
const QString kButtonBack = vbColour(0xFFC0C0);
const QString kSiteGreen = vbColour(0x80FF80);
const QString kFocusFrame = QStringLiteral("#FFD700");

// One category of the panel. subMenus and toolTips run in parallel: entry i of both belongs to
// button i.
struct Category {
  const char* caption;
  int code;
  QStringList subMenus;
  QStringList toolTips;
};

// The position of an entry is its identity: fltSubMenu_Click passes on the index, and the icon
// number is code plus index. Reports therefore uses 30 to 36, and the gaps between codes keep the
// ranges apart. Moving an entry changes its icon and what its index means to Run_SubMenu.
const std::vector<Category>& categories() {
  static const std::vector<Category> list = {
      {"&Data Entry", 1,
       {"Assessment", "Charge Entry", "In-Patient Request Entry", "Discharge Notice", "Pharmacy Request Entry",
        "CSR Request Entry"},
       {"Assessment Entry", "Out-Patient Request Entry (CHARGE)", "In-Patient Request Entry", "Discharge Notice",
        "Pharmacy Request Entry", "Cash Link Entry"}},
      {"&Results", 10, {"Result Entry", "Result Inquiry"}, {"Result Entry", "Result Inquiry"}},
      {"&File Maintenance", 20,
       {"Request Cancellation", "Re-Print Chargeslip", "Patient's Ledger", "Census by Station", "All Patient Census",
        "Receivable Entry"},
       {"Request Cancellation", "Re-Print Chargeslip", "Patient's LEdger", "Census by Station", "All Patient Census",
        "Recievable Entry"}},
      {"R&eports", 30,
       {"Audit Report", "Statistical Report", "Monthly Report", "Daily Income Report", "Assessment Status",
        "Pharmacy Request Status", "CSR Request Status"},
       {"Audit Report", "Statistical Report", "Monthly Report", "Daily Income Report", "Assessment Status",
        "Pharmacy Request Status", "CSR Request Status"}},
      {"&Quit Application", 40, {"Quit Application", "User Rights"}, {"Exit Application", "User Rights"}},
  };
  return list;
}

QPushButton* stripButton(QWidget* parent, const char* name, const QIcon& icon, const QString& caption, const char* tip) {
  auto* button = new QPushButton(icon, caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setIconSize(QSize(32, 32));
  button->setToolTip(QString::fromLatin1(tip));
  return button;
}

void setBackColour(QWidget* w, const QString& colour) {
  QPalette p = w->palette();
  // A plain QWidget paints this palette colour only with autoFillBackground on, which the
  // constructor sets for picMainMenu.
  p.setColor(QPalette::Window, QColor(colour));
  w->setPalette(p);
}

QTimer* makeTimer(QObject* owner, const char* name, int interval) {
  auto* t = new QTimer(owner);
  t->setObjectName(QString::fromLatin1(name));
  if (interval > 0) t->setInterval(interval);
  return t;
}

}  // namespace

// Only creates and connects; nothing here asks the database or depends on the site. Widgets that
// only some sites or states need start hidden, and Form_Load and the rules it calls bring them
// out. Hidden widgets take no room in the strip's layout, so the visible ones close up.
frmMainMenu::frmMainMenu() : ui::Form(QStringLiteral("frmMainMenu")) {
  setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
  // The selector names the class, which keeps the colour on the window itself instead of passing
  // it down to every child widget.
  setStyleSheet(QStringLiteral("frmMainMenu { background-color: %1; }").arg(kWindowBack));

  // Top strip.
  cmdPackage = stripButton(this, "cmdPackage", mainwindow::PackageIcon(), QStringLiteral("Package Request"), "Prepaid Requests");
  cmdPackage->hide();
  btnTransaction = new QToolButton(this);
  btnTransaction->setObjectName(QStringLiteral("btnTransaction"));
  btnTransaction->setIcon(mainwindow::TransactionIcon());
  btnTransaction->setIconSize(QSize(32, 32));
  btnTransaction->setAutoRaise(true);
  btnTransaction->hide();
  Label2 = new QLabel(QStringLiteral("Print Request Form"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setStyleSheet(QStringLiteral("color: white;"));
  Label2->hide();
  cmdPending = stripButton(this, "cmdPending", mainwindow::PendingIcon(), QString(), "Nurse Pending Requests");
  cmdPending->hide();
  Label1 = new QLabel(QStringLiteral("Pending Requests"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setStyleSheet(QStringLiteral("color: white;"));
  Label1->setCursor(Qt::PointingHandCursor);
  // A label has no clicked signal, so its click is picked up in eventFilter.
  Label1->installEventFilter(this);
  Label1->hide();
  cmdCommunication =
      stripButton(this, "cmdCommunication", mainwindow::CommunicationIcon(), QString(), "Nurse Pending Requests");
  labelnext = new QLabel(QStringLiteral("Today is Holiday"), this);
  labelnext->setObjectName(QStringLiteral("labelnext"));
  labelnext->setStyleSheet(
      QStringLiteral("color: red; background-color: %1; font-family: 'Comic Sans MS'; font-size: 14pt;").arg(kWindowBack));

  auto* transactionBox = new QVBoxLayout;
  transactionBox->setSpacing(0);
  transactionBox->addWidget(btnTransaction, 0, Qt::AlignHCenter);
  transactionBox->addWidget(Label2, 0, Qt::AlignHCenter);
  auto* strip = new QHBoxLayout;
  strip->setContentsMargins(6, 4, 6, 4);
  strip->addWidget(cmdPackage);
  strip->addLayout(transactionBox);
  strip->addWidget(cmdPending);
  strip->addWidget(Label1);
  strip->addWidget(cmdCommunication);
  strip->addWidget(labelnext);
  strip->addStretch(1);

  // The menu panel: categories and sub-menus are placed by hand, as the panel arranges them.
  picMainMenu = new QWidget(this);
  picMainMenu->setObjectName(QStringLiteral("picMainMenu"));
  picMainMenu->setFixedSize(kMenuPanelWidth, kMenuPanelHeight);
  picMainMenu->setAutoFillBackground(true);
  setBackColour(picMainMenu, kWindowBack);
  const QCursor subMenuCursor = mainwindow::SubMenuCursor();
  for (int i = 0; i < kSubMenuCount; ++i) {
    auto* button = new QToolButton(picMainMenu);
    button->setObjectName(QStringLiteral("fltSubMenu_%1").arg(i));
    button->setAutoRaise(true);
    button->setIconSize(QSize(kSubMenuHeight - 6, kSubMenuHeight - 6));
    button->setCursor(subMenuCursor);
    button->installEventFilter(this);  // Enter presses it, as it does the category buttons
    button->hide();
    // The index is captured by value; a reference to the loop variable would be dead by the time
    // of the click.
    ui::connectHandler(button, &QToolButton::clicked, this, [this, i] { fltSubMenu_Click(i); });
    fltSubMenu << button;
    auto* label = new QLabel(QStringLiteral("Sub Menus"), picMainMenu);
    label->setObjectName(QStringLiteral("lblSubMenus_%1").arg(i));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setStyleSheet(QStringLiteral("color: white; font-family: Verdana; font-size: 7pt;"));
    // As wide as the panel, so the centred caption lines up with the centred button;
    // Show_SubMenuButtons later changes only the position.
    label->setGeometry(0, 0, kMenuPanelWidth, tw(240));
    label->hide();
    lblSubMenus << label;
  }

  // The logo panel.
  picLogo = new QLabel(this);
  picLogo->setObjectName(QStringLiteral("picLogo"));
  picLogo->setFixedSize(tw(9615), tw(7395));
  picLogo->setScaledContents(true);
  Label4 = new QLabel(QStringLiteral("Next Chargeslip # :"), picLogo);
  Label4->setObjectName(QStringLiteral("Label4"));
  Label4->hide();
  lblChargeslip = new QLabel(QStringLiteral("1221"), picLogo);
  lblChargeslip->setObjectName(QStringLiteral("lblChargeslip"));
  lblChargeslip->hide();

  auto* middle = new QHBoxLayout;
  middle->setContentsMargins(0, 0, 0, 0);
  middle->addWidget(picMainMenu, 0, Qt::AlignTop);
  middle->addStretch(1);
  middle->addWidget(picLogo, 0, Qt::AlignTop);
  middle->addStretch(1);

  // Status bar: user, server, date, time.
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->setStyleSheet(QStringLiteral("QStatusBar { background-color: palette(window); }"));
  // Puts an optional caption and its value side by side in one status bar cell. The date and time
  // cells pass null for the caption. The stretch factors share the width 3:2:1:1.
  auto panel = [this](QLabel* caption, QLabel* value, int stretch) {
    auto* box = new QWidget(StatusBar1);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    if (caption) row->addWidget(caption);
    row->addWidget(value);
    row->addStretch(1);
    StatusBar1->addWidget(box, stretch);
  };
  lblUserCaption = new QLabel(QStringLiteral("USER: "), this);
  lblUser = new QLabel(this);
  lblUser->setObjectName(QStringLiteral("lblUser"));
  lblServerCaption = new QLabel(QStringLiteral("SERVER: "), this);
  lblServer = new QLabel(this);
  lblServer->setObjectName(QStringLiteral("lblServer"));
  lblDate = new QLabel(this);
  lblDate->setObjectName(QStringLiteral("lblDate"));
  lblTime = new QLabel(this);
  lblTime->setObjectName(QStringLiteral("lblTime"));
  panel(lblUserCaption, lblUser, 3);
  panel(lblServerCaption, lblServer, 2);
  panel(nullptr, lblDate, 1);
  panel(nullptr, lblTime, 1);
  m_statusClock = new QTimer(this);
  // The shown time has minutes only, but a tick each second keeps the change of minute at most
  // about a second late.
  m_statusClock->setInterval(1000);
  ui::connectHandler(m_statusClock, &QTimer::timeout, this, &frmMainMenu::Update_StatusClock);

  Build_MenuBar();

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  root->setMenuBar(mnuBar);
  root->addLayout(strip);
  root->addLayout(middle);
  root->addStretch(1);
  root->addWidget(StatusBar1);

  // Timers, with their intervals; the notice handlers decide when they run.
  Timer1 = makeTimer(this, "Timer1", 1000);
  Timer2 = makeTimer(this, "Timer2", 50);
  Timer7 = makeTimer(this, "Timer7", 6000);
  Timer8 = makeTimer(this, "Timer8", 200);
  tmrNotice = makeTimer(this, "tmrNotice", 3000);
  tmrMerlin = makeTimer(this, "tmrMerlin", 3000);
  tmrLight = makeTimer(this, "tmrLight", 50);
  tmrDoc1 = makeTimer(this, "tmrDoc1", 0);
  ui::connectHandler(Timer1, &QTimer::timeout, this, &frmMainMenu::Timer1_Timer);
  ui::connectHandler(Timer2, &QTimer::timeout, this, &frmMainMenu::Timer2_Timer);
  ui::connectHandler(Timer7, &QTimer::timeout, this, &frmMainMenu::Timer7_Timer);
  ui::connectHandler(Timer8, &QTimer::timeout, this, &frmMainMenu::Timer8_Timer);
  ui::connectHandler(tmrNotice, &QTimer::timeout, this, &frmMainMenu::tmrNotice_Timer);
  ui::connectHandler(tmrMerlin, &QTimer::timeout, this, &frmMainMenu::tmrMerlin_Timer);
  ui::connectHandler(tmrLight, &QTimer::timeout, this, &frmMainMenu::tmrLight_Timer);

  ui::connectHandler(cmdCommunication, &QPushButton::clicked, this, &frmMainMenu::cmdCommunication_Click);
  ui::connectHandler(cmdPending, &QPushButton::clicked, this, &frmMainMenu::cmdPending_Click);
  ui::connectHandler(cmdPackage, &QPushButton::clicked, this, &frmMainMenu::cmdPackage_Click);
  ui::connectHandler(btnTransaction, &QToolButton::clicked, this, &frmMainMenu::btnTransaction_Click);

  // The unique_ptr members own the agents; Agent1 and Agent2 are plain pointers to them and must
  // not be deleted.
  m_agent1 = std::make_unique<agent::Agent>();
  m_agent2 = std::make_unique<agent::Agent>();
  Agent1 = m_agent1.get();
  Agent2 = m_agent2.get();

  // The wait line goes once the program runs its event loop again: the wait is over then.
  m_outcomeWaitOver = new QTimer(this);
  m_outcomeWaitOver->setSingleShot(true);
  // Zero fires as soon as the event loop gets its turn, which cannot happen while a save is
  // blocking it.
  m_outcomeWaitOver->setInterval(0);
  connect(m_outcomeWaitOver, &QTimer::timeout, StatusBar1, &QStatusBar::clearMessage);
  // The callback holds this window's address, so it must be taken back before the window is gone;
  // the destructor does that.
  db::SetOutcomeWait([this](int waitedMsecs) { return Show_OutcomeWait(waitedMsecs); });

  resize(1024, 720);
}

frmMainMenu::~frmMainMenu() { db::SetOutcomeWait({}); }

// Called by the database layer while a save waits for its answer. It shows the waiting time in
// whole seconds, so 4999 ms reads "4 s", then passes back the answer of PauseForOutcome. On true
// the message stays for the next call or until the event loop runs; on false it is cleared here.
bool frmMainMenu::Show_OutcomeWait(int waitedMsecs) {
  // the wait of any statement of a save, its COMMIT's included
  StatusBar1->showMessage(QStringLiteral("The department server has not answered the save yet: waiting for its word on it\u2026 (%1 s)")
                              .arg(waitedMsecs / 1000));
  // Painted at once, not through the event loop: the timers' handlers must not reach the
  // connection while it waits inside the save.
  StatusBar1->repaint();
  // Armed before the pause and restarted at each call, so one pending shot clears the message
  // however often the wait is reported.
  m_outcomeWaitOver->start();
  if (db::PauseForOutcome(waitedMsecs)) return true;
  StatusBar1->clearMessage();
  return false;
}

bool frmMainMenu::AtQasSite() {
  return gClientName == QLatin1String("QASLEN") || gClientName == QLatin1String("QASTOR");
}

QString frmMainMenu::VersionCaption() {
  return QStringLiteral("Kavdell. Version: %1.%2.%3")
      .arg(QString::number(KAVDELL_VERSION_MAJOR), QString::number(KAVDELL_VERSION_MINOR), QString::number(KAVDELL_VERSION_PATCH));
}

// The order matters. The menu needs the pictures and colours chosen before it, the drug objects
// need the user's connection, and the regular polling starts only after both have loaded. A
// failure of either drug object shows a message, unloads the window and skips all later steps.
void frmMainMenu::Form_Load() {
  setWindowState(windowState() | Qt::WindowMaximized);
  // Timers that run from design time on.
  Timer1->start();
  tmrLight->start();

  // 1. Status bar.
  Show_SignedInUser();
  Update_StatusClock();
  m_statusClock->start();

  // 2. The notice characters; a double-click on one opens its list.
  const QDir folder(QCoreApplication::applicationDirPath());
  agent::Character& merlin = Agent1->Load(QStringLiteral("merlin"), folder.filePath(QStringLiteral("merlin.acs")));
  BonziCharacter = &Agent2->Load(QStringLiteral("Bonzi"), folder.filePath(QStringLiteral("Bonzi.acs")));
  // Dropping earlier connections to this window keeps a double-click from running its handler
  // twice if the form is loaded again on the same characters.
  merlin.disconnect(this);
  BonziCharacter->disconnect(this);
  ui::connectHandler(&merlin, &agent::Character::DblClick, this, &frmMainMenu::Discharge_Notice);
  ui::connectHandler(BonziCharacter, &agent::Character::DblClick, this, [this] { Show_PendingRequests(); });

  // 3. Site pictures.
  Apply_SitePictures();

  // 4. Splash; loading resumes when it has closed.
  frmshow::ShowSplash();

  // 5.-6. Categories, Data Entry open.
  Build_MainMenu();
  // cmdMainMenu_Click ignores a click on the current category. Starting from another index, here
  // the last one, lets the click on 0 through so that it really builds the panel.
  m_category = 4;
  cmdMainMenu_Click(0);

  // 7. The drug pick list, by generic name or not.
  const db::ConnectionPtr userConn = gCurrentUser->sqlconnection();
  {
    db::Recordset rs = userConn->Execute(QStringLiteral("SELECT ByGeneric FROM PATIENT_DATA..tbHospitalInfo"));
    // With no row in the table gByGeneric keeps the value it had.
    if (rs.RecordCount() > 0) gByGeneric = db::Bool(rs[QStringLiteral("ByGeneric")].Value());
    rs.Close();
  }
  // Both classes sit behind the same shared pointer, so the choice is made once here, before
  // InitConnection.
  if (gByGeneric)
    gDrugList = std::make_shared<clsListGeneric>();
  else
    gDrugList = std::make_shared<clsListdrugs>();
  if (!gDrugList->InitConnection(userConn)) {
    ui::MsgBox(QStringLiteral("Cannot load supplies list."), ui::vbCritical);
    Unload();
    return;
  }

  // 8. The drug master.
  if (!gDrug->InitConnect(userConn)) {
    ui::MsgBox(QStringLiteral("Cannot load supplies information."), ui::vbCritical);
    Unload();
    return;
  }

  // 9.-11. First polls, then the polling timers.
  tmrNotice_Timer();
  if (gIsCommunicationButtonEnable) cmdCommunication->show();
  // The first poll is called directly, as a timer would fire only after its first interval.
  // Starting Timer1 again restarts its count, so the next tick comes a full second later.
  Timer1_Timer();
  Timer1->start();
  Timer7->start();
  Timer8->start();

  // 12.-13. What each site shows.
  Apply_MenuSiteRules();
  if (gClientName == QLatin1String("DUV")) {
    cmdPending->show();
    mnuAll->setVisible(true);
  }
  if (gClientName == QLatin1String("ZANOK")) {
    btnTransaction->show();
    Label2->show();
  }

  // 14. The holiday settings are kept by the look-up itself.
  modMain::Check_HolidayToday();

  // 15.
  setWindowTitle(VersionCaption());
}

// QAS sites get the picture as the window's background, painted by paintEvent, with the logo
// hidden; the others get it in the logo label. m_background is emptied first, so its being null is
// what tells paintEvent that there is nothing to draw.
void frmMainMenu::Apply_SitePictures() {
  m_background = QPixmap();
  if (AtQasSite()) {
    picLogo->hide();
    m_background = mainwindow::ProgramPicture(QStringLiteral("KVD_QASLEN.jpg"), QSize(1024, 720));
    setBackColour(picMainMenu, kSiteGreen);
    Label1->setStyleSheet(QStringLiteral("color: black;"));
    m_subMenuBack = kSiteGreen;
  } else {
    picLogo->show();
    picLogo->setPixmap(mainwindow::ProgramPicture(QStringLiteral("VisualKVD.JPG"), picLogo->size()));
    m_subMenuBack = kButtonBack;
  }
  for (QToolButton* button : fltSubMenu)
    // The style replaces the native focus frame, so the keyboard's place is drawn here.
    button->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border: 1px solid %2; border-radius: 4px; }"
                                         "QToolButton:focus { border: 3px solid %3; }")
                              .arg(m_subMenuBack, QColor(m_subMenuBack).darker(140).name(), kFocusFrame));
  // The background is a plain member, so Qt does not know that it changed; the repaint has to be
  // asked for.
  update();
}

void frmMainMenu::paintEvent(QPaintEvent* event) {
  ui::Form::paintEvent(event);
  if (m_background.isNull()) return;
  QPainter p(this);
  // Drawn after the base class so that it covers the style's background, and stretched to the
  // window's full size without keeping its proportions. Child widgets are painted on top later.
  p.drawPixmap(rect(), m_background);
}

void frmMainMenu::Update_StatusClock() {
  const QDateTime now = clk::workstationNow();
  lblDate->setText(now.toString(QStringLiteral("M/d/yyyy")));
  lblTime->setText(now.toString(QStringLiteral("h:mm AP")));
}

// ---------------------------------------------------------------------------------------------
// Categories and sub-menus

void frmMainMenu::Build_MainMenu() {
  QStringList captions;
  for (const Category& c : categories()) captions << QString::fromLatin1(c.caption);
  Create_MainMenuButtons(captions);
}

// Makes one button more than there are captions. The last stays hidden, and other methods take
// size() - 1 as the number of categories. The positions set here are provisional until
// Arrange_MainMenu runs. Old buttons are deleted at once, so this must not be called from a
// category button's own click.
void frmMainMenu::Create_MainMenuButtons(const QStringList& captions) {
  qDeleteAll(cmdMainMenu);
  cmdMainMenu.clear();
  auto make = [this](int index) {
    auto* button = new QPushButton(picMainMenu);
    button->setObjectName(QStringLiteral("cmdMainMenu_%1").arg(index));
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; font-family: Verdana; font-weight: bold; }").arg(kButtonBack));
    button->setGeometry(0, 0, kMenuPanelWidth, kCategoryHeight);
    button->hide();
    ui::connectHandler(button, &QPushButton::clicked, this, [this, index] { cmdMainMenu_Click(index); });
    cmdMainMenu << button;
    return button;
  };
  make(0);
  for (int i = 0; i < captions.size(); ++i) {
    QPushButton* button = cmdMainMenu[i];
    button->move(cmdMainMenu[0]->x(), button->y() + kCategoryHeight);
    button->show();
    button->setText(captions[i]);
    make(i + 1)->move(cmdMainMenu[0]->pos());
  }
}

// Arranging comes before loading, because Show_SubMenuButtons takes its starting height from the
// chosen button's new position, and both read the category set here.
void frmMainMenu::cmdMainMenu_Click(int Index) {
  if (Index == m_category) return;
  m_category = Index;
  Arrange_MainMenu(Index);
  Load_SubMenu();
}

// Stacks the categories up to the chosen one from the top and the rest from the bottom, leaving
// the gap between for the sub-menu. With Index 0, button 0 sits at 0, and buttons 4, 3, 2 and 1 at
// 521, 493, 465 and 437 (553 - 4 - 28, then 28 less each time).
void frmMainMenu::Arrange_MainMenu(int Index) {
  const int n = int(cmdMainMenu.size()) - 1;
  const int h = cmdMainMenu[n]->height();
  int top = 0;
  for (int i = 0; i <= Index; ++i, top += h) cmdMainMenu[i]->move(cmdMainMenu[i]->x(), top);
  top = picMainMenu->height() - tw(60) - h;
  for (int i = n - 1; i > Index; --i, top -= h) cmdMainMenu[i]->move(cmdMainMenu[i]->x(), top);
}

void frmMainMenu::Load_SubMenu() {
  // at() throws for an index outside the list instead of reading past it.
  const Category& c = categories().at(m_category);
  // Set before the buttons are shown, as their icons are numbered from it.
  m_categoryCode = c.code;
  Show_SubMenuButtons(c.subMenus);
  Set_SubMenuToolTips(c.toolTips);
}

void frmMainMenu::Show_SubMenuButtons(const QStringList& captions) {
  // With Reports chosen its button is at 84, so the first sub-menu button starts at 124 and the
  // seventh at 124 + 6 * 53 = 442. That one's caption ends at 498, above the last category at 521.
  int y = cmdMainMenu[m_category]->y() + tw(600);
  const int width = kSubMenuWidth;
  const int left = (kMenuPanelWidth - width) / 2;
  int i = 0;
  for (; i < captions.size() && i < fltSubMenu.size(); ++i) {
    QToolButton* button = fltSubMenu[i];
    button->setFont(QFont(QStringLiteral("Ms Sans Serif")));
    button->setGeometry(left, y, width, kSubMenuHeight);
    button->setIcon(mainwindow::SubMenuIcon(m_categoryCode + i));
    lblSubMenus[i]->setText(captions[i]);
    lblSubMenus[i]->move(0, y + kSubMenuHeight);
    button->show();
    lblSubMenus[i]->show();
    y += kSubMenuStep;
  }
  // Goes on from where the first loop stopped, hiding what a longer category left on show.
  for (; i < fltSubMenu.size(); ++i) {
    fltSubMenu[i]->hide();
    lblSubMenus[i]->hide();
  }
  Order_MenuTabs(int(captions.size()));
}

void frmMainMenu::Order_MenuTabs(int shown) {
  // Tab walks the panel as it reads from the top: the categories down to the chosen one, its
  // sub-menu buttons, then the categories below them.
  QList<QWidget*> chain;
  for (int i = 0; i <= m_category; ++i) chain << cmdMainMenu[i];
  for (int i = 0; i < shown && i < fltSubMenu.size(); ++i) chain << fltSubMenu[i];
  // Stops one short of the end to leave out the hidden spare button. With Results chosen the chain
  // is categories 0 and 1, two sub-menu buttons, then categories 2, 3 and 4.
  for (int i = m_category + 1; i < cmdMainMenu.size() - 1; ++i) chain << cmdMainMenu[i];
  // Each call places the second widget after the first, so the pairs must be set from front to
  // back.
  for (int i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void frmMainMenu::Set_SubMenuToolTips(const QStringList& tips) {
  for (int i = 0; i < tips.size() && i < fltSubMenu.size(); ++i) fltSubMenu[i]->setToolTip(tips[i]);
}

// Runs the chosen function with its button disabled, so a second click while the function is at
// work cannot start it again.
void frmMainMenu::fltSubMenu_Click(int Index) {
  QToolButton* button = fltSubMenu[Index];
  // Disabling the button passes the keyboard on to the next one, where a second Enter would start
  // another function: the keyboard comes back to it once it is enabled again.
  const bool hadFocus = focusWidget() == button;
  button->setEnabled(false);
  ui::RunHandler([this, Index] { Run_SubMenu(Index); });
  // The window may have been unloaded (Quit); the button is still there.
  button->setEnabled(true);
  if (hadFocus && button->isVisible()) button->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------------
// Top strip and keys

bool frmMainMenu::Any_PendingRequest() {
  m_rs = gConn->Execute(QStringLiteral("Clinical_Area..sp_PulmoCommunication"));
  // A call that gives back no open result set counts as no request; IsOpen is tested first so that
  // Eof is asked only of an open one.
  const bool any = m_rs.IsOpen() && !m_rs.Eof();
  m_rs.Close();
  return any;
}

// Checks that the form is available before querying, and opens the list only if something is
// pending. hideBonzi matters only when nothing is found.
void frmMainMenu::Open_RequestList(bool hideBonzi) {
  if (!ui::FormAvailable(QStringLiteral("frmCommunication"))) return;
  if (!Any_PendingRequest()) {
    if (hideBonzi) Hide_Bonzi();
    ui::MsgBox(QStringLiteral("No data found."), ui::vbInformation, QStringLiteral("Message"));
    return;
  }
  ui::OpenForm(QStringLiteral("frmCommunication"), ui::Showing::Modeless);
}

void frmMainMenu::cmdCommunication_Click() { Open_RequestList(true); }

void frmMainMenu::cmdPending_Click() {
  // This button reports its own errors, in a plain box.
  try {
    Open_RequestList(false);
  } catch (const std::exception& e) {
    // An exception can leave the member recordset half used; a fresh one replaces it before the
    // next query.
    m_rs = db::Recordset();
    ui::MsgBox(QString::fromUtf8(e.what()));
  }
}

void frmMainMenu::cmdPackage_Click() { ui::OpenForm(QStringLiteral("frmListOfPackage")); }

void frmMainMenu::btnTransaction_Click() { ui::OpenForm(QStringLiteral("frmTransaction")); }

void frmMainMenu::Form_KeyDown(int KeyCode, int Shift) {
  (void)Shift;
  // 113 is the F2 key code that keyPressEvent passes in.
  if (KeyCode == 113) cmdCommunication_Click();
}

void frmMainMenu::keyPressEvent(QKeyEvent* event) {
  // F2 is also the shortcut of the menu's In-Patient Request Entry, which takes the key first;
  // it arrives here only when that item cannot.
  if (event->key() == Qt::Key_F2) {
    ui::RunHandler([this] { Form_KeyDown(113, 0); });
    return;
  }
  ui::Form::keyPressEvent(event);
}

// Handles Enter on a sub-menu button and a left click on Label1; everything else goes to the base
// class. Returning true consumes the event, so the widget does not act on it as well.
bool frmMainMenu::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* button = qobject_cast<QToolButton*>(watched);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && button && fltSubMenu.contains(button) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      // Goes through the clicked signal, so the keyboard and the mouse share fltSubMenu_Click and
      // its disabling.
      button->click();
      return true;
    }
  }
  if (watched == Label1 && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    ui::RunHandler([this] { Label1_Click(); });
    return true;
  }
  return ui::Form::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Leaving

bool frmMainMenu::ConfirmExit() {
  QString question = QStringLiteral("Are you sure you want to exit the program?");
  // a word still owed is asked for at the next start: the user knows which before leaving
  if (const QString owed = posting::UnconfirmedSavesParagraph(); !owed.isEmpty())
    question += QStringLiteral("\n\n") + owed +
                QStringLiteral("\n\nThe program asks the server at its next start on this workstation and tells you then.");
  return ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion, QStringLiteral("Message")) == ui::vbYes;
}

void frmMainMenu::closeEvent(QCloseEvent* event) {
  // The close box asks as Quit does.
  if (IsLoaded() && !ConfirmExit()) {
    event->ignore();
    return;
  }
  ui::Form::closeEvent(event);
}

void frmMainMenu::Show_SignedInUser() {
  lblUser->setText(gCurrentUser->employeename());
  lblServer->setText(gCurrentUser->ServerName());
}

// Lists the visible top-level windows apart from this one, the one given and the notice
// characters. A null besides excludes nothing further.
QList<QWidget*> frmMainMenu::OpenWindows(const QWidget* besides) const {
  QList<QWidget*> open;
  for (QWidget* window : QApplication::topLevelWidgets())
    // The notice characters belong to this window, which puts them away itself.
    if (window != this && window != besides && window->isVisible() && !qobject_cast<agent::Character*>(window))
      open << window;
  return open;
}

QStringList frmMainMenu::OpenWindowTitles(const QWidget* besides) const {
  QStringList titles;
  for (const QWidget* window : OpenWindows(besides))
    titles << (window->windowTitle().isEmpty() ? ui::AppTitle() : window->windowTitle());
  titles.sort(Qt::CaseInsensitive);
  return titles;
}

// Stops at the first window that refuses and returns false; those closed before it stay closed.
// With nothing open it returns true.
bool frmMainMenu::Unload_OpenWindows(const QWidget* besides) {
  // Guarded pointers turn null when a window is deleted, so one destroyed along with another is
  // skipped below instead of being touched.
  QList<QPointer<QWidget>> open;
  for (QWidget* window : OpenWindows(besides)) open << window;
  for (const QPointer<QWidget>& window : open) {
    // One closed may have closed another with it.
    if (!window || !window->isVisible()) continue;
    auto* form = qobject_cast<ui::Form*>(window.data());
    // Forms go through their own Unload, which can refuse; other widgets get a plain close.
    const bool closed = form ? form->Unload() : window->close();
    if (!closed) return false;
  }
  return true;
}

void frmMainMenu::Form_Unload(bool& cancel) {
  // No window may go on working once the login row is closed: the others close first, and a
  // window that will not close keeps the user signed in.
  if (!Unload_OpenWindows()) {
    cancel = true;
    return;
  }

  // Stopped before the login row is closed, so no poll can run afterwards. This comes after the
  // windows have agreed to close, so a cancelled exit leaves the polling running.
  for (QTimer* t : {Timer1, Timer2, Timer7, Timer8, tmrNotice, tmrMerlin, tmrLight, tmrDoc1, m_statusClock}) t->stop();
  // The characters are windows of their own: they go with the main window.
  for (agent::Character* c : {Agent1->Characters(QStringLiteral("merlin")), BonziCharacter}) {
    if (!c) continue;
    c->Stop();
    c->Hide();
  }

  // The log entry is written first, while the login row is still open.
  ui::RunHandler([] { gLogFile().Update_LogFile(gEmployeeCode, QStringLiteral("Exit program;")); });
  ui::RunHandler([] { modMain::Close_LoginRow(gEmployeeCode); });
  // Gives up only this global's share; the list itself goes when its last holder lets go.
  gDrugList.reset();

  // Nothing is left open: the program ends (also when the window unloads while loading, before the
  // event loop has started).
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

KAVDELL_REGISTER_FORM(frmMainMenu)
