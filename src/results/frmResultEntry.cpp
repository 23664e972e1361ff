/*
 * Finds requests by the chosen search key and takes the selected one on to its next form.
 * SearchStatement turns key, text and mode into a procedure call, Search runs it and binds the
 * rows to the grid, and Process reads the grid's current row, asks the database again and opens
 * the form. gIsCancelMode is read anew at each search and each processing, and it switches both
 * the procedures and the form that opens. m_searched records that the grid holds found rows rather
 * than the blank ones Form_Load puts there.
 */
#include "frmResultEntry.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "core/frmDeletePassword.h"
#include "core/globals.h"
#include "patients/form_helpers.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/hand_over.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "results/result_dispatch.h"
#include "results/result_form.h"
#include "ui_frmResultEntry.h"
#include "platform/db/statement.h"

// Set by the main window before it opens the list: true while it serves request cancellation.
extern bool gIsCancelMode;

KAVDELL_REGISTER_FORM(frmResultEntry)

namespace {
// These texts fill the combo box and are also what SearchStatement compares its current text with,
// so both uses must keep sharing the constants.
const QString kLastName = QStringLiteral("Last Name");
const QString kChargeSlip = QStringLiteral("Charge Slip");
const QString kAdmission = QStringLiteral("Admission No.");
const QString kHospital = QStringLiteral("Hospital No.");
}  // namespace

frmResultEntry::frmResultEntry() : ui::Form(QStringLiteral("frmResultEntry")), ui_(std::make_unique<Ui::frmResultEntry>()) {
  ui_->setupUi(this);
  cboSearchBy = ui_->cboSearchBy;
  txtTextSearch = ui_->txtTextSearch;
  tlbbtnSearch = ui_->tlbbtnSearch;
  mfgrdPatient = ui_->mfgrdPatient;
  cmdProcess = ui_->cmdProcess;
  cmdRefresh = ui_->cmdRefresh;
  cmdClose = ui_->cmdClose;
  mfgrdPatient->setFixedCols(0);
  tlbbtnSearch->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  tlbbtnSearch->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  patients::AllUppers(txtTextSearch);
  // Key presses go to the text box itself; the form sees them in eventFilter only because of this
  // registration.
  txtTextSearch->installEventFilter(this);
  ui::connectHandler(tlbbtnSearch, &QToolButton::clicked, this, &frmResultEntry::Search);
  ui::connectHandler(txtTextSearch, &QLineEdit::returnPressed, this, &frmResultEntry::Search);
  ui::connectHandler(mfgrdPatient, &ui::FlexGrid::rowChosen, this, [this] { Process(); });
  ui::connectHandler(cmdProcess, &QPushButton::clicked, this, &frmResultEntry::Process);
  ui::connectHandler(cmdRefresh, &QPushButton::clicked, this, &frmResultEntry::cmdRefresh_Click);
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, &frmResultEntry::cmdClose_Click);
  // activated fires for a choice made by the user, not for the setCurrentIndex in LoadPatients, so
  // filling the box does not move the focus.
  ui::connectHandler(cboSearchBy, &QComboBox::activated, this, [this] {
    if (txtTextSearch->isVisible()) txtTextSearch->setFocus();
  });
  // Moving to a cell selects its whole row. The row is -1 when the grid loses its current cell,
  // for instance while it is being emptied.
  ui::connectHandler(mfgrdPatient, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (row >= 0) mfgrdPatient->selectRow(row);
  });
}

frmResultEntry::~frmResultEntry() = default;

void frmResultEntry::LoadPatients() {
  // Cleared first because each load runs this again and addItems appends: without it a second load
  // would list every key twice.
  cboSearchBy->clear();
  cboSearchBy->addItems({kLastName, kChargeSlip, kAdmission, kHospital});
  cboSearchBy->setCurrentIndex(0);
}

void frmResultEntry::Form_Load() {
  move(0, 0);
  results::LogAction(QStringLiteral("Open Process Entry (List of Patient) Form; "));
  LoadPatients();
  txtTextSearch->clear();
  mfgrdPatient->Clear();
  // An unsearched grid is one heading row and one blank row. Its two columns are also too few for
  // Process, which needs column 8.
  mfgrdPatient->setCols(2);
  mfgrdPatient->setRows(2);
  mfgrdPatient->setTextMatrix(0, 0, QString());
  mfgrdPatient->setTextMatrix(0, 1, QString());
  // Resets what an earlier showing left behind, so that Process stays idle until a new search
  // succeeds.
  m_searched = false;
  txtTextSearch->setFocus();
}

// The Down key in the search text moves the focus to the list. Returning true swallows the key, so
// the text box never handles it; all other events go on to the base class.
bool frmResultEntry::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtTextSearch && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down &&
      mfgrdPatient->isVisible()) {
    mfgrdPatient->setFocus();
    return true;
  }
  return ui::Form::eventFilter(watched, event);
}

QString frmResultEntry::SearchStatement() const {
  const QString by = cboSearchBy->currentText();
  const QString text = txtTextSearch->text();
  QString procedure;
  const bool cancel = gIsCancelMode;
  if (by == kLastName) {
    // With a given name the two parts go out as separate arguments. Without one the procedure
    // chosen below gets the text as typed, not name.family.
    const results::NameSplit name = results::SplitKeepingComma(text);
    if (name.given)
      return db::Sql(cancel ? u"Clinical_Area..sp_Pulmogetcancelbyfirstname %1,%2" : u"Clinical_Area..sp_Pulmogetpatientbyfirstname %1,%2",
                     name.family, *name.given);
    procedure = cancel ? QStringLiteral("sp_Pulmogetcancelbylastname") : QStringLiteral("sp_pulmoGetResultsEntry");
  } else if (by == kChargeSlip) {
    // Charge slips can be searched only for cancellation. Otherwise the empty statement makes
    // Search report that no patient was found without asking the database.
    if (!cancel) return QString();
    procedure = QStringLiteral("sp_PulmogetcancelbyChargeSlip");
  } else if (by == kAdmission) {
    procedure = cancel ? QStringLiteral("sp_Pulmogetcancelbyidnum") : QStringLiteral("sp_Pulmogetpatientbyidnum");
  } else if (by == kHospital) {
    procedure = cancel ? QStringLiteral("sp_Pulmogetcancelbyhospnum") : QStringLiteral("sp_Pulmogetpatientbyhospnum");
  } else {
    return QString();
  }
  // For example, "Admission No." with the text 123 outside cancel mode calls
  // Clinical_Area..sp_Pulmogetpatientbyidnum with 123 as its single argument.
  return db::Sql(QStringLiteral("Clinical_Area..") + procedure + QStringLiteral(" %1"), text);
}

void frmResultEntry::Search() {
  gConn->setCursorLocation(db::adUseClient);
  const QString statement = SearchStatement();
  db::Recordset rs;
  if (!statement.isEmpty()) {
    // The guard lives until the end of this block, so it spans this one Execute and no other
    // statement.
    db::FetchLater later(*gConn, ui::kFirstRows);
    rs = gConn->Execute(statement);
  }
  // An empty statement leaves rs unopened and ends here too. The grid and m_searched are not
  // touched, so the rows of an earlier successful search stay listed and can still be processed.
  if (!rs.IsOpen() || rs.Eof()) {
    rs.Close();
    ui::MsgBox(QStringLiteral("No Patient Found."), ui::vbOKOnly, QStringLiteral("Message"));
    txtTextSearch->clear();
    if (txtTextSearch->isVisible()) txtTextSearch->setFocus();
    return;
  }
  ui::BindRecordset(*mfgrdPatient, rs);
  // Trans. Date wide enough for a whole date and time ("12/12/2026 10:53:44 PM").
  const int widths[] = {2200, 2200, 2200, 3500, 2800, 1000, 1000, 1000};
  for (int c = 0; c < int(std::size(widths)) && c < mfgrdPatient->Cols(); ++c) mfgrdPatient->setColWidth(c, widths[c]);
  // Row 0 holds the headings, so this makes the first request found the current one and Process
  // has a row to work on at once.
  mfgrdPatient->setRow(1);
  m_searched = true;
  rs.Close();
}

// Passes the password gate, reads the current row, confirms in the database that the request still
// waits, then opens frmCancel or a result form. It needs at least nine columns, because kIdNum is
// 8.
void frmResultEntry::Process() {
  // Before a search the grid holds no request.
  if (!m_searched || mfgrdPatient->Rows() < 2 || mfgrdPatient->Cols() <= kIdNum) return;
  // Only the DUV site shows the dialog. Elsewhere OKProceed is set by hand, which overwrites any
  // earlier answer and lets one test below serve both cases.
  auto& gate = ui::form<frmDeletePassword>();
  if (gClientName == QLatin1String("DUV"))
    gate.ShowModal();
  else
    gate.OKProceed = true;
  if (!gate.OKProceed) return;
  const int row = mfgrdPatient->Row();
  const QString requestNum = mfgrdPatient->TextMatrix(row, kRequestNum);
  const QString hospNum = mfgrdPatient->TextMatrix(row, kHospNum);
  const QString idNum = mfgrdPatient->TextMatrix(row, kIdNum);
  if (requestNum.trimmed().isEmpty()) return;
  // The list may be old by now: another user can have finished or cancelled the request since the
  // search. Both modes therefore ask again for status 'X' before opening anything.
  const auto recheck = u"SELECT * FROM CLINICAL_AREA..tbPulmoMaster WHERE requestnum = %1 AND requeststatus = 'X'";
  if (gIsCancelMode) {
    db::Recordset rs = gConn->Execute(db::Sql(recheck, requestNum.trimmed()));
    const bool found = !rs.Eof();
    rs.Close();
    if (!found) {
      ui::MsgBox(QStringLiteral("No data found."), ui::vbOKOnly, QStringLiteral("Message"));
      return;
    }
    // The identifiers come from the grid row here; the query only confirmed the request. They are
    // handed over by property name, so the names must match those of frmCancel. This path returns
    // before the "Click Process" log entry.
    patients::ShowWithProperties(QStringLiteral("frmCancel"), {{"PatHospNum", hospNum}, {"PatIdNum", idNum}, {"PatRequestNum", requestNum}},
                                 patients::Modal);
    return;
  }
  db::Recordset rs = gConn->Execute(db::Sql(recheck, requestNum));
  const bool found = !rs.Eof();
  QString rowHospNum, rowIdNum, rowRequestNum, formType;
  if (found) {
    // Copied out before rs is closed. The result form gets these fresh values, not the ones read
    // from the grid.
    rowHospNum = rs["HospNum"].Text(), rowIdNum = rs["IDNum"].Text(), rowRequestNum = rs["Requestnum"].Text();
    formType = rs["Formtype"].Text();
  }
  rs.Close();
  // A request that no longer waits is reported only at the sites with one form for every type; at
  // the others nothing opens and nothing is said. The same silence follows when the dispatcher has
  // no form for the type.
  if (!found) {
    if (results::OpensOneFormWhateverTheType(gClientName))
      ui::MsgBox(QStringLiteral("No data found."), ui::vbOKOnly, QStringLiteral("Message"));
  } else if (const auto choice = results::FormForWaitingRequest(gClientName, formType)) {
    results::OpenResultForm(*choice, rowHospNum, rowIdNum, rowRequestNum);
  }
  results::LogAction(QStringLiteral("Click Process; "));
}

void frmResultEntry::cmdRefresh_Click() {
  results::LogAction(QStringLiteral("Click Refresh; "));
  // Repeats the search with the key and text as they stand now, which may differ from those that
  // filled the grid.
  Search();
}

void frmResultEntry::cmdClose_Click() {
  results::LogAction(QStringLiteral("Click Close; "));
  Unload();
}

// The cancel argument is left alone, so this form does not refuse to close.
void frmResultEntry::Form_Unload(bool&) { results::LogAction(QStringLiteral("Exit Process Entry (List of Patient) Form; ")); }
