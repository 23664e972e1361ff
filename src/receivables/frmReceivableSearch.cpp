/*
 * Lists billed patients for a typed text and opens the late-charge screen for the one chosen.
 * Enter in the search box runs the search, which binds its rows to the grid and then lays out
 * headings and widths over them. Select or a double-click goes to Select_Patient, which reads the
 * admission number from the grid, derives the patient type from it and asks LateChargeGate before
 * opening the request screen. The grid is the only link between the two steps, so its column order
 * matters to both.
 */
#include "receivables/frmReceivableSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "patients/form_helpers.h"
#include "core/globals.h"
#include "components/current_user.h"
#include "platform/db/conversions.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "receivables/late_charges.h"
#include "ui_frmReceivableSearch.h"
#include "platform/db/statement.h"

KAVDELL_REGISTER_FORM(frmReceivableSearch)

frmReceivableSearch::frmReceivableSearch() : Form(QStringLiteral("frmReceivableSearch")), m_ui(std::make_unique<Ui::frmReceivableSearch>()) {
  m_ui->setupUi(this);
  cmbSearch = m_ui->cmbSearch;
  txtSearch = m_ui->txtSearch;
  lblLabel0 = m_ui->lblLabel_0;
  chkCurrent = m_ui->chkCurrent;
  grdTable = m_ui->grdTable;
  cmdSelect = m_ui->cmdSelect;
  cmdClose = m_ui->cmdClose;
  setCancelButton(cmdClose);
  ui::connectHandler(cmdSelect, &QPushButton::clicked, this, &frmReceivableSearch::cmdSelect_Click);
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, [this] { Unload(); });
  // A double-click chooses the line even while Select is disabled.
  ui::connectHandler(grdTable, &QTableWidget::cellDoubleClicked, this, [this](int, int) { cmdSelect_Click(); });
  // textEdited fires for the user's typing and not for setText, so the handler does not call
  // itself. setText puts the cursor at the end; restoring its place lets a letter be inserted
  // mid-word, as when "SNTOS" becomes "SANTOS".
  connect(txtSearch, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString upper = text.toUpper();
    if (upper == text) return;
    const int at = txtSearch->cursorPosition();
    txtSearch->setText(upper);
    txtSearch->setCursorPosition(at);
  });
  // Lets eventFilter see Enter and Down before the box handles them.
  txtSearch->installEventFilter(this);
}

frmReceivableSearch::~frmReceivableSearch() = default;

bool frmReceivableSearch::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtSearch && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ui::RunHandler([this] { Search_BilledPatients(); });
      // Returning true ends the key press here, so Enter goes no further than the search.
      return true;
    }
    if (key == Qt::Key_Down) {
      grdTable->setRow(1);
      if (grdTable->isVisible()) grdTable->setFocus();
      return true;
    }
  }
  return Form::eventFilter(watched, event);
}

void frmReceivableSearch::Form_Load() {
  cmbSearch->clear();
  cmbSearch->addItems({QStringLiteral("Last Name"), QStringLiteral("Admission #")});
  cmbSearch->setCurrentIndex(0);
  // The captions and PatientRecord are read here, so the caller has to set them before the form
  // loads. Without a CurrentCaption the check box stays hidden.
  setWindowTitle(ListCaption);
  lblLabel0->setText(ListCaption + QStringLiteral("    "));
  chkCurrent->setVisible(!CurrentCaption.isEmpty());
  if (!CurrentCaption.isEmpty()) chkCurrent->setText(CurrentCaption);
  txtSearch->setText(PatientRecord);
  grdTable->setDataSource({}, {});
  // Select may be pressed on the empty list: Select_Patient returns when no row is there.
  cmdSelect->setEnabled(true);
}

void frmReceivableSearch::Form_Activate() {
  if (txtSearch->isVisible()) txtSearch->setFocus();
}

// Each load starts with an empty list: a closed window keeps none of a search's rows, nor the
// cursor on those not shown yet.
void frmReceivableSearch::Form_Unload(bool&) { ui::UnbindRecordset(*grdTable); }

void frmReceivableSearch::Initialize_Grid() {
  static const QStringList headers = {QString(),          QStringLiteral("Hosp. #"), QStringLiteral("Adm. #"),
                                      QStringLiteral("Last Name"), QStringLiteral("First Name"), QStringLiteral("Middle Name"),
                                      QStringLiteral("Room #"),    QStringLiteral("Adm. Date"),  QStringLiteral("Dcr. Date")};
  // Middle Name and Adm. Date wide enough to read whole (a heading, a date and time).
  static const int widths[] = {200, 1000, 2000, 2000, 2000, 1500, 1500, 2400, 0};
  // Twenty columns are set up, but only the first nine have a heading or an entry in widths; the
  // others get width 0, as does Dcr. Date. Column 2 must remain the admission number, because
  // Select_Patient reads it.
  grdTable->setCols(20);
  for (int c = 0; c < 20; ++c) {
    grdTable->setColWidth(c, c < 9 ? widths[c] : 0);
    grdTable->setTextMatrix(0, c, c < headers.size() ? headers[c] : QString());
  }
  // Select is switched off on every layout, so a search that found rows has to switch it on
  // afterwards.
  cmdSelect->setEnabled(false);
}

void frmReceivableSearch::Search_BilledPatients() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct Restore {
    // The destructor puts the cursor back on every way out, the early return and an exception
    // included.
    ~Restore() { QApplication::restoreOverrideCursor(); }
  } restore;
  // A common surname matches a great many: the first screenful now, the rest as the list scrolls.
  ui::ReleaseRecordset(*grdTable);
  db::Connection& conn = CurrentUserConnection();
  // Must be in place before Execute, so that the query starts with the first rows only.
  db::FetchLater later(conn, ui::kFirstRows);
  db::Recordset rs = conn.Execute(db::Sql(u"RADIOLOGY..spGlobal_BilledPatients %1", txtSearch->text()));
  // A failed query and an empty result look alike: one blank row under the headings, with Select
  // off.
  if (!rs.IsOpen() || rs.Eof()) {
    grdTable->setDataSource({}, {});
    grdTable->setRows(2);
    Initialize_Grid();
    return;
  }
  // Bound before the layout, so that Initialize_Grid's headings and widths are the ones that stay.
  ui::BindRecordset(*grdTable, rs);
  Initialize_Grid();
  cmdSelect->setEnabled(true);
}

void frmReceivableSearch::cmdSelect_Click() { Select_Patient(grdTable->Row()); }

void frmReceivableSearch::Select_Patient(int Row) {
  // Nothing listed, nothing chosen.
  if (Row < 1 || Row >= grdTable->Rows() || grdTable->Cols() <= 2) return;
  const QString idNum = grdTable->TextMatrix(Row, 2).trimmed();
  if (idNum.isEmpty()) return;
  // The last letter decides: "240110B" is an out-patient visit, "240110" an admission. The test is
  // case-sensitive and comes after trimming, as a trailing blank would hide the B. Walk-ins are
  // not opened from here.
  const QString patientType = idNum.endsWith(QLatin1Char('B')) ? QStringLiteral("O") : QStringLiteral("I");
  switch (receivables::LateChargeGate(idNum)) {
    case receivables::Account::Closed:
      ui::MsgBox(QStringLiteral("Patient`s account has already been closed.\r\n"
                                "If you have charges to make, pls. notify the Credit/Collections for further instructions."),
                 ui::vbOKOnly | ui::vbInformation, QStringLiteral("Message"));
      return;
    case receivables::Account::Missing:
      // No admission or visit of that number: there is nobody to charge.
      ui::MsgBox(QStringLiteral("Patient not found."), ui::vbOKOnly | ui::vbInformation, QStringLiteral("Message"));
      return;
    case receivables::Account::Open:
      break;
  }
  // The keys must match the property names that frmReceivableRequest declares.
  patients::ShowWithProperties(QStringLiteral("frmReceivableRequest"), {{"IdNumber", idNum}, {"PType", patientType}}, patients::Modal);
}

// A missing account gives false as well, so false alone does not mean that charges can be made.
bool frmReceivableSearch::Check_IfAccountClosed(const QString& IdNum) { return receivables::LateChargeGate(IdNum) == receivables::Account::Closed; }
