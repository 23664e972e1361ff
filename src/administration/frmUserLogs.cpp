/*
 * Browses login records by user ID, shows the details of a clicked row and prints the log. The
 * event filter on txtSearch sends each key press to txtSearch_Key, which queries, filters the key
 * and moves the grid to the first matching row. ShowList fills the grid, whose hidden key column
 * leads Show_LogDetails to the full record. That record's key stays in m_shownKey for the print
 * option that reports the selected row. After printing, the window lists anew through Reactivate.
 */
#include "administration/frmUserLogs.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "administration/key_filters.h"
#include "core/globals.h"
#include "core/modCDF.h"
#include "core/report_runner.h"
#include "platform/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmUserLogs.h"
#include "platform/db/statement.h"

namespace {

const QString kSearchKeys = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ,.-/ ");
const QColor kSearchBack(255, 255, 192);

// The characters that extend the typed text when the list is searched for it.
bool extendsSearch(int keyAscii) {
  // The slash is among kSearchKeys but not here, so typing one makes GoToMatch look for the text
  // already in the box.
  const QChar c(keyAscii);
  return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char(',');
}

// The character code of a key as a typed character would give it (Backspace 8, Tab 9, Enter 13,
// Escape 27); 0 for a key that types nothing.
int keyAsciiOf(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: break;
  }
  const QString text = key.text();
  // Accepts a single printable ASCII character, codes 32 to 126. Arrows, Ctrl combinations and
  // accented letters give 0.
  return text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() < 127 ? text[0].unicode() : 0;
}

void setBack(QLineEdit& box, const QColor& color) {
  QPalette p = box.palette();
  p.setColor(QPalette::Base, color);
  box.setPalette(p);
}

}  // namespace

frmUserLogs::frmUserLogs() : admin::ReactivatingForm(QStringLiteral("frmUserLogs")), ui_(std::make_unique<Ui::frmUserLogs>()) {
  ui_->setupUi(this);
  Frame1 = ui_->Frame1;
  cmdDate = ui_->cmdDate;
  cmdNo = ui_->cmdNo;
  cmdSearch = ui_->cmdSearch;
  txtStartDate = ui_->txtStartDate;
  txtEndDate = ui_->txtEndDate;
  lbl1 = ui_->lbl1;
  txtSearch = ui_->txtSearch;
  Frame3 = ui_->Frame3;
  gridLog = ui_->gridLog;
  Frame4 = ui_->Frame4;
  txtUserID = ui_->txtUserID;
  txtName = ui_->txtName;
  txtLogin = ui_->txtLogin;
  txtLogout = ui_->txtLogout;
  txtActivities = ui_->txtActivities;
  cmdClear = ui_->cmdClear;
  cmdPrint = ui_->cmdPrint;
  cmdClose = ui_->cmdClose;
  frPrint = ui_->frPrint;
  optAll = ui_->optAll;
  optUser = ui_->optUser;
  optSelect = ui_->optSelect;
  cmdPrint1 = ui_->cmdPrint1;
  cmdCancel = ui_->cmdCancel;
  gridLog->setFixedCols(0);
  admin::SetupDateBox(*txtStartDate);
  admin::SetupDateBox(*txtEndDate);

  ui::connectHandler(cmdSearch, &QPushButton::clicked, this, &frmUserLogs::Search_Log);
  ui::connectHandler(gridLog, &QTableWidget::cellClicked, this, &frmUserLogs::gridLog_Click);
  ui::connectHandler(cmdClear, &QPushButton::clicked, this, &frmUserLogs::cmdClear_Click);
  ui::connectHandler(cmdNo, &QPushButton::clicked, this, &frmUserLogs::cmdNo_Click);
  ui::connectHandler(cmdPrint, &QPushButton::clicked, this, &frmUserLogs::cmdPrint_Click);
  ui::connectHandler(cmdCancel, &QPushButton::clicked, this, &frmUserLogs::cmdCancel_Click);
  ui::connectHandler(cmdPrint1, &QPushButton::clicked, this, &frmUserLogs::cmdPrint1_Click);
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, &frmUserLogs::cmdClose_Click);
  txtSearch->installEventFilter(this);
}

frmUserLogs::~frmUserLogs() = default;

void frmUserLogs::Form_Load() {
  txtSearch->clear();
  setBack(*txtSearch, Qt::white);
  txtSearch->setEnabled(true);
  cmdDate->setEnabled(true);
  cmdSearch->setEnabled(true);
  Clear_Fields();
  frPrint->hide();
  // An exclusive radio button cannot be unticked while it is the ticked one, so exclusivity is
  // lifted for the moment of clearing. The window then opens with no print choice made.
  for (QRadioButton* option : {optAll, optUser, optSelect}) {
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
  }
  admin::Log(QStringLiteral("Open User Logs;"));
}

// Lists with mode '3' and no search value, so a return to the window replaces a narrowed list,
// while the text in txtSearch stays.
void frmUserLogs::Form_Activate() {
  m_activatedOn = db::UsDateText(clk::workstationNow().date());
  ShowList(QStringLiteral("Clinical_Area..sp_KVD_Search_User '3','',''"));
  txtStartDate->setText(m_activatedOn);
  txtEndDate->setText(m_activatedOn);
}

void frmUserLogs::ShowList(const QString& statement) {
  db::Recordset rs = CurrentUserConnection().Execute(statement);
  if (!rs.Eof()) {
    ui::BindRecordset(*gridLog, rs);
    // Width 0 hides the row key in column 0 and the last two columns. Hidden cells can still be
    // read, which Show_LogDetails relies on.
    admin::SetColWidths(*gridLog, {0, 1500, 4000, 4500, 0, 0});
  }
  rs.Close();
}

void frmUserLogs::Search_Log() {
  ShowList(db::Sql(QStringLiteral("Clinical_Area..sp_KVD_Search_User '1',%1,''"), txtSearch->text().trimmed()));
}

// With "AB" in the box and "C" pressed, the query runs for "AB" and GoToMatch then looks for "ABC"
// in its result. Returning true tells eventFilter to keep the key from the box.
bool frmUserLogs::txtSearch_Key(QKeyEvent& key) {
  // The search runs as the key goes down, before its character reaches the box.
  Search_Log();
  const int typed = keyAsciiOf(key);
  // Keys that type nothing, such as the arrows or Delete, have still run the query; they go on to
  // the box unfiltered and move no row.
  if (typed == 0) return false;
  int keyAscii = typed;
  // A filter answers 0 to drop the key, and it may also replace keyAscii with another character,
  // which is why the original is kept in typed.
  if (modCDF::Filter_Key(kSearchKeys, keyAscii) == 0) return true;
  if (modCDF::Filter_CommaSpace(txtSearch->text(), keyAscii) == 0) return true;
  if (keyAscii != 13) GoToMatch(keyAscii);
  // A replaced character is inserted by hand and the key dropped, or the box would receive the
  // original one as well. If "a" (97) became "A" (65), the box would get just the "A".
  if (keyAscii != typed) {
    txtSearch->insert(QString(QChar(keyAscii)));
    return true;
  }
  return false;
}

// Makes the first row current whose user ID starts with the wanted text. A character that extends
// the search is added to the box's text first: "10" and "4" look for "104". For other keys, such
// as Backspace, a box of fewer than two characters goes to the first row, and a longer one is
// looked up as it stands before the key acts. Only the grid's text goes through Trim_Upper, so the
// typed text must match it as it is.
void frmUserLogs::GoToMatch(int keyAscii) {
  const QString box = txtSearch->text();
  int found = -1;
  if (extendsSearch(keyAscii)) {
    const QString wanted = box + QChar(keyAscii);
    for (int r = 1; r < gridLog->Rows() && found < 0; ++r)
      if (modCDF::Trim_Upper(gridLog->TextMatrix(r, kUserID)).startsWith(wanted)) found = r;
  } else if (box.trimmed().size() < 2) {
    if (gridLog->Rows() > 1) found = 1;
  } else {
    for (int r = 1; r < gridLog->Rows() && found < 0; ++r)
      if (modCDF::Trim_Upper(gridLog->TextMatrix(r, kUserID)).startsWith(box)) found = r;
  }
  // Without a match the current row stays where it is.
  if (found < 0) return;
  gridLog->setRow(found);
  gridLog->setCol(kKey);
  // The grid's own row numbers count the header as row 0, while selectRow and the model count data
  // rows from 0. Row 3 of the loops above is therefore row 2 here.
  gridLog->selectRow(found - 1);
  gridLog->scrollTo(gridLog->model()->index(found - 1, kUserID), QAbstractItemView::PositionAtTop);
}

void frmUserLogs::Clear_Fields() {
  txtUserID->clear();
  txtName->clear();
  txtLogin->clear();
  txtLogout->clear();
  txtActivities->clear();
  // The key goes with the boxes; left behind, it would let the print option report a record no
  // longer shown.
  m_shownKey.clear();
}

void frmUserLogs::gridLog_Click() {
  // Clearing first means that a header click, or a row whose details are not found, ends with
  // empty boxes and no key.
  Clear_Fields();
  if (gridLog->Row() >= 1) Show_LogDetails();
}

void frmUserLogs::Show_LogDetails() {
  const QString key = gridLog->TextMatrix(gridLog->Row(), kKey).trimmed();
  db::Recordset rs =
      CurrentUserConnection().Execute(db::Sql(QStringLiteral("Clinical_Area..sp_KVD_Search_User '2',%1,''"), key));
  if (!rs.Eof()) {
    txtUserID->setText(rs["EmployeeID"].Text());
    txtName->setText(rs["Name"].Text());
    txtLogin->setText(rs["LoginDate"].Text());
    txtLogout->setText(rs["LogoutDate"].Text());
    txtActivities->setPlainText(rs["Remarks"].Text());
    // Set only when a record came back, so the key and the boxes belong to the same record even
    // after the list has been searched again.
    m_shownKey = key;
  }
  rs.Close();
}

void frmUserLogs::cmdClear_Click() { Clear_Fields(); }

void frmUserLogs::cmdNo_Click() {
  txtSearch->clear();
  setBack(*txtSearch, Qt::white);
  txtSearch->setEnabled(true);
  cmdSearch->setEnabled(true);
}

void frmUserLogs::cmdPrint_Click() { frPrint->show(); }

void frmUserLogs::cmdCancel_Click() { frPrint->hide(); }

// Turns the chosen option into the report's mode and value: "3" with no value for all, "1" with
// the typed user ID, "2" with the key of the shown row. With no option ticked nothing is printed
// and the panel stays open.
void frmUserLogs::cmdPrint1_Click() {
  admin::Log(QStringLiteral(" Print User Logs;"));
  if (optAll->isChecked()) {
    PrintLogs(QStringLiteral("3"), QString());
  } else if (optUser->isChecked()) {
    if (txtSearch->text().isEmpty()) {
      ui::MsgBox(QStringLiteral("Cannot Print Your Request because the User ID is blank."), ui::vbOKOnly, QStringLiteral("Message"));
      txtSearch->setFocus();
      frPrint->hide();
      return;
    }
    PrintLogs(QStringLiteral("1"), txtSearch->text().trimmed());
  } else if (optSelect->isChecked()) {
    if (txtUserID->text().isEmpty() || m_shownKey.isEmpty()) {
      ui::MsgBox(QStringLiteral("Cannot Print Your Request because you did not choose any user."), ui::vbOKOnly, QStringLiteral("Message"));
      frPrint->hide();
      return;
    }
    PrintLogs(QStringLiteral("2"), m_shownKey);
  }
}

void frmUserLogs::PrintLogs(const QString& mode, const QString& value) {
  admin::Log(QStringLiteral("Click print User Logs;"));
  if (modMain::Open_ReportAtDatabase(modMain::ProgramPath(QStringLiteral("\\Reports\\listuserlogs.rpt")), QStringLiteral("Clinical_Area"),
                                     {mode, value, QString(), gCompany, gAddress}))
    modMain::Show_Report(false, QStringLiteral("User Logs"), false);
  // Reached whether or not the report could be opened, so the panel closes and the list is renewed
  // in both cases.
  frPrint->hide();
  // Back from the viewer the window is active again and lists anew.
  Reactivate();
}

void frmUserLogs::cmdClose_Click() {
  admin::Log(QStringLiteral(" Cancel;"));
  Unload();
}

bool frmUserLogs::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtSearch) {
    if (event->type() == QEvent::FocusIn) {
      setBack(*txtSearch, kSearchBack);
      cmdDate->setEnabled(false);
      cmdSearch->setEnabled(true);
    } else if (event->type() == QEvent::KeyPress) {
      // Stays false unless txtSearch_Key asks for the key to be dropped. The focus event is never
      // held back, since the box needs it to take the cursor.
      bool dropped = false;
      ui::RunHandler([&] { dropped = txtSearch_Key(*static_cast<QKeyEvent*>(event)); });
      if (dropped) return true;
    }
  }
  return admin::ReactivatingForm::eventFilter(watched, event);
}

KAVDELL_REGISTER_FORM(frmUserLogs)
