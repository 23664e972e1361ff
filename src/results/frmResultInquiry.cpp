/*
 * Finds a patient and opens the list of that patient's results. Search runs the statement that
 * SearchStatement builds and binds the rows to the grid; Process takes the hospital number from
 * the current row, checks that results exist and hands over to frmResultInq. m_cash links the two
 * steps: it records whether the rows shown came from the walk-in search, and Process passes it on
 * as "Y" or "N".
 */
#include "frmResultInquiry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "core/globals.h"
#include "patients/form_helpers.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "results/frmResultInq.h"
#include "results/result_dispatch.h"
#include "ui_frmResultInquiry.h"
#include "platform/db/statement.h"

KAVDELL_REGISTER_FORM(frmResultInquiry)

frmResultInquiry::frmResultInquiry() : ui::Form(QStringLiteral("frmResultInquiry")), ui_(std::make_unique<Ui::frmResultInquiry>()) {
  ui_->setupUi(this);
  cboSearchBy = ui_->cboSearchBy;
  txtTextSearch = ui_->txtTextSearch;
  tlbbtnSearch = ui_->tlbbtnSearch;
  cmdCashPatient = ui_->cmdCashPatient;
  mfgrdPatient = ui_->mfgrdPatient;
  cmdProcess = ui_->cmdProcess;
  cmdClose = ui_->cmdClose;
  mfgrdPatient->setFixedCols(0);
  tlbbtnSearch->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  tlbbtnSearch->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  patients::AllUppers(txtTextSearch);
  ui::connectHandler(tlbbtnSearch, &QToolButton::clicked, this, [this] { Search(false); });
  ui::connectHandler(txtTextSearch, &QLineEdit::returnPressed, this, [this] { Search(false); });
  ui::connectHandler(cmdCashPatient, &QPushButton::clicked, this, [this] { Search(true); });
  // Emptying the text disables Process and typing enables it. Moving to a cell in the grid enables
  // it again, so a listed patient can be processed with no text in the box.
  ui::connectHandler(txtTextSearch, &QLineEdit::textChanged, this, [this](const QString& t) { cmdProcess->setEnabled(!t.isEmpty()); });
  // The row is -1 when the grid has no current cell, and selectRow is skipped then.
  ui::connectHandler(mfgrdPatient, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (row >= 0) mfgrdPatient->selectRow(row);
    cmdProcess->setEnabled(true);
  });
  ui::connectHandler(mfgrdPatient, &ui::FlexGrid::rowChosen, this, [this] { Process(); });
  ui::connectHandler(cmdProcess, &QPushButton::clicked, this, &frmResultInquiry::Process);
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, [this] { Unload(); });
  ui::connectHandler(cboSearchBy, &QComboBox::activated, this, [this] {
    if (txtTextSearch->isVisible()) txtTextSearch->setFocus();
  });
}

frmResultInquiry::~frmResultInquiry() = default;

void frmResultInquiry::Form_Load() {
  move(0, 0);
  cboSearchBy->clear();
  cboSearchBy->addItems({QStringLiteral("Last Name"), QStringLiteral("Hosp. No.")});
  cboSearchBy->setCurrentIndex(0);
  txtTextSearch->clear();
  mfgrdPatient->Clear();
  mfgrdPatient->setCols(2);
  // One heading row and one blank row; the blank cell in column 0 is what stops Process before a
  // search.
  mfgrdPatient->setRows(2);
  mfgrdPatient->setTextMatrix(0, 0, QStringLiteral("Hosp. No."));
  mfgrdPatient->setTextMatrix(0, 1, QStringLiteral("Patient Name"));
  mfgrdPatient->setColWidth(0, 1500);
  mfgrdPatient->setColWidth(1, 5100);
  m_cash = false;
  // Has to follow txtTextSearch->clear(): if text was left over, clearing it fires textChanged,
  // which disables the button.
  cmdProcess->setEnabled(true);
}

void frmResultInquiry::Form_Activate() {
  if (txtTextSearch->isVisible()) txtTextSearch->setFocus();
}

// Both procedures take the same four arguments: kind, family name, given name, hospital number.
// The unused ones go as empty strings, so the hospital number 1234 gives H, two empty strings and
// 1234, and a name without a given part sends an empty third argument.
QString frmResultInquiry::SearchStatement(bool cash) const {
  const QString procedure = cash ? QStringLiteral("Clinical_Area..sp_pulmocashgetpatient ") : QStringLiteral("Clinical_Area..sp_pulmogetpatient ");
  const QString by = cboSearchBy->currentText();
  const QString text = txtTextSearch->text();
  QStringList args;
  if (by == QLatin1String("Last Name")) {
    const results::NameSplit name = results::SplitDroppingComma(text);
    args = {QStringLiteral("L"), name.family, name.given.value_or(QString()), QString()};
  } else if (by == QLatin1String("Hosp. No.")) {
    args = {QStringLiteral("H"), QString(), QString(), text};
  } else {
    return QString();
  }
  return procedure + db::SqlList(args).text();
}

void frmResultInquiry::Search(bool cash) {
  gConn->setCursorLocation(db::adUseClient);
  const QString statement = SearchStatement(cash);
  db::Recordset rs;
  if (!statement.isEmpty()) rs = gConn->Execute(statement);
  // An empty statement leaves rs unopened and is reported like a search without hits. The grid and
  // m_cash both keep their earlier values, so they still match. Clearing a non-empty text also
  // disables Process until a cell is chosen or text is typed.
  if (!rs.IsOpen() || rs.Eof()) {
    rs.Close();
    ui::MsgBox(QStringLiteral("No patient data."), ui::vbOKOnly, QStringLiteral("Message"));
    txtTextSearch->clear();
    if (txtTextSearch->isVisible()) txtTextSearch->setFocus();
    return;
  }
  ui::BindRecordset(*mfgrdPatient, rs);
  mfgrdPatient->setColWidth(0, 1500);
  mfgrdPatient->setColWidth(1, 5100);
  mfgrdPatient->setRow(1);
  // Set only once the new rows are in the grid, so the flag describes the patients listed and not
  // merely the last button pressed.
  m_cash = cash;
  rs.Close();
}

void frmResultInquiry::Process() {
  mfgrdPatient->setCol(0);
  // The number is read by position, so both search procedures must return the hospital number as
  // their first column.
  const QString hospNum = mfgrdPatient->TextMatrix(mfgrdPatient->Row(), 0);
  // Before any search the grid holds no patient.
  if (hospNum.trimmed().isEmpty()) return;
  const QString flag = m_cash ? QStringLiteral("Y") : QStringLiteral("N");
  // This is the query frmResultInq runs again when it loads, with the same two values. Running it
  // here gives the user a message in place of a list that would close itself at once; the rows are
  // not kept.
  db::Recordset rs = gConn->Execute(db::Sql(QStringLiteral("Clinical_Area..sp_pulmogetpatresult %1,%2"),
        flag, hospNum));
  const bool any = rs.IsOpen() && !rs.Eof();
  rs.Close();
  if (!any) {
    ui::MsgBox(QStringLiteral("No results found."), ui::vbOKOnly, QStringLiteral("Message"));
    return;
  }
  // Both properties must be set before ShowModal, because the list reads them while loading.
  auto& list = ui::form<frmResultInq>();
  list.PatHospNum = hospNum;
  list.CashPatient = flag;
  list.ShowModal();
}
