/*
 * Searches outpatient visits while the user types and writes the chosen one into the form that
 * needs it. Data_Displayer binds the rows found to the grid, chooseRow stores IDNum and unloads,
 * and Form_Unload then lets writeToCaller fill the other form. The box and the grid update each
 * other, so m_searchFlag is switched off while the code itself changes either, which keeps one
 * change from setting off the next. Searching and writing back both need Mode to be 1, while Neb
 * and Proc pick the form to fill.
 */
#include "patients/frmDisplayOutPatient.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/globals.h"
#include "patients/form_helpers.h"
#include "patients/patient_globals.h"
#include "platform/ui/grid_binding.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/handler.h"
#include "platform/ui/shadow_title.h"
#include "platform/db/statement.h"

namespace {

constexpr unsigned kHighlight = 0xFFFF00;
constexpr unsigned kPlain = 0xFFFFFF;

// Dates written into the callers' labels; an open visit has no discharge date.
QString momentText(const db::Field& field) {
  return field.IsNull() ? QString() : db::UsDateTimeText(field.Value().toDateTime());
}

}  // namespace

frmDisplayOutPatient::frmDisplayOutPatient() : ui::Form(QStringLiteral("frmDisplayOutPatient")) {
  setWindowTitle(QStringLiteral("Displayer Window"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ui::MakeShadowTitle(this, &lblTitle, &lblSTitle));

  auto* search = new QHBoxLayout;
  txtSearchStr = new QLineEdit(this);
  txtSearchStr->setObjectName(QStringLiteral("txtSearchStr"));
  chkAutoSearch = new QCheckBox(QStringLiteral("AutoSearch"), this);
  chkAutoSearch->setObjectName(QStringLiteral("chkAutoSearch"));
  // This is set before the toggled handler is connected, so that handler does not run during
  // construction.
  chkAutoSearch->setChecked(true);
  search->addWidget(txtSearchStr, 1);
  search->addWidget(chkAutoSearch);
  layout->addLayout(search);

  fraPatients = new QGroupBox(QStringLiteral("Patients Table"), this);
  fraPatients->setObjectName(QStringLiteral("fraPatients"));
  auto* frame = new QVBoxLayout(fraPatients);
  grdDispWindow = new ui::FlexGrid(fraPatients);
  grdDispWindow->setObjectName(QStringLiteral("grdDispWindow"));
  frame->addWidget(grdDispWindow);
  layout->addWidget(fraPatients, 1);

  auto* bottom = new QHBoxLayout;
  lblHelpTip = new QLabel(this);
  lblHelpTip->setObjectName(QStringLiteral("lblHelpTip"));
  lblTotalCap = new QLabel(QStringLiteral("Total Patients Listed:"), this);
  lblTotalCap->setObjectName(QStringLiteral("lblTotalCap"));
  lblTotal = new QLabel(this);
  lblTotal->setObjectName(QStringLiteral("lblTotal"));
  cmdSearch = new QPushButton(QStringLiteral("&Cancel"), this);
  cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
  // In a dialog, Enter can press an auto-default button. Turning that off keeps Enter from
  // cancelling the search.
  cmdSearch->setAutoDefault(false);
  bottom->addWidget(lblHelpTip, 1);
  bottom->addWidget(lblTotalCap);
  bottom->addWidget(lblTotal);
  bottom->addWidget(cmdSearch);
  layout->addLayout(bottom);
  resize(640, 440);

  setCancelButton(cmdSearch);
  patients::AllUppers(txtSearchStr);
  txtSearchStr->installEventFilter(this);
  grdDispWindow->installEventFilter(this);
  ui::connectHandler(txtSearchStr, &QLineEdit::textChanged, this, [this] { txtSearchStr_Change(); });
  ui::connectHandler(chkAutoSearch, &QCheckBox::toggled, this, [this] {
    txtSearchStr->end(false);
    txtSearchStr->setFocus();
  });
  ui::connectHandler(grdDispWindow, &QTableWidget::currentCellChanged, this, [this] {
    // Binding rows also moves the current cell. The flag limits this to moves by the user, which
    // copy the name into the box.
    if (m_searchFlag && RecordCount() > 0) WriteToBox();
  });
  ui::connectHandler(grdDispWindow, &ui::FlexGrid::rowChosen, this, [this](int) {
    if (RecordCount() > 0) chooseRow();
  });
  ui::connectHandler(cmdSearch, &QPushButton::clicked, this, [this] { Unload(); });
}

void frmDisplayOutPatient::Form_Load() {
  m_chosen = false;
  gOPDRowChosen = false;
  // The flag goes off before the box is emptied, since clear() raises textChanged and would start
  // a search. It goes on again once the box is ready.
  m_searchFlag = false;
  chkAutoSearch->setChecked(true);
  txtSearchStr->clear();
  m_searchFlag = true;
  Init_Grid();
  txtSearchStr->end(false);
}

void frmDisplayOutPatient::Init_Grid() {
  // The old rows are closed before the grid is detached and laid out again, and RecordCount gives
  // 0 from here on.
  m_rows.Close();
  grdDispWindow->setDataSource({}, {});
  grdDispWindow->setFixedRows(1);
  grdDispWindow->setFixedCols(1);
  grdDispWindow->setCols(6);
  // One heading row and one blank row. The blank row is not a patient, and RecordCount does not
  // count it while no rows are open.
  grdDispWindow->setRows(2);
  const QStringList headings = QStringLiteral(" | Name | Id. Num | Hosp. Num | Billing Date | Adm. Date ").split(QLatin1Char('|'));
  const int widths[] = {100, 2500, 1000, 1100, 2100, 2100};
  for (int c = 0; c < 6; ++c) {
    grdDispWindow->setTextMatrix(0, c, headings[c]);
    grdDispWindow->setColWidth(c, widths[c]);
  }
}

void frmDisplayOutPatient::txtSearchStr_Change() {
  if (!IsLoaded()) {
    // Writing the box loads the window first; the text the caller wrote then goes in.
    const QString written = txtSearchStr->text();
    Load();
    // Form_Load has emptied the box, so the saved text is put back. With signals blocked this
    // method is not entered again, and the search below runs once.
    const QSignalBlocker quiet(txtSearchStr);
    txtSearchStr->setText(written);
  }
  if (m_searchFlag && chkAutoSearch->isChecked()) Data_Displayer();
}

void frmDisplayOutPatient::Data_Displayer() {
  if (Mode != 1) return;
  // The last keystroke's rows are let go of unread: every keystroke searches again.
  m_rows.Close();
  ui::ReleaseRecordset(*grdDispWindow);
  db::Connection& conn = CurrentUserConnection();
  db::FetchLater later(conn, ui::kFirstRows);
  m_rows = conn.Execute(db::Sql(QStringLiteral("CLINICAL_AREA..sp_Search_SubRegisteredOPD %1"), txtSearchStr->text()));
  // Binding can change the current cell, and WriteToBox would then replace the text being typed
  // with a patient's name.
  m_searchFlag = false;
  ui::BindRecordset(*grdDispWindow, m_rows);
  m_searchFlag = true;
}

void frmDisplayOutPatient::WriteToBox() {
  // Writing the name raises textChanged; with the flag off it does not start a search for that
  // name.
  m_searchFlag = false;
  grdDispWindow->setUpdatesEnabled(false);
  const int row = grdDispWindow->Row();
  // The name: the first column of the bound rows, whatever layout the caller gave the grid.
  txtSearchStr->setText(grdDispWindow->TextMatrix(row, grdDispWindow->FixedCols()));
  Highlight_SelectedRow();
  grdDispWindow->setUpdatesEnabled(true);
  m_searchFlag = true;
}

void frmDisplayOutPatient::HitSelect() {
  // With AutoSearch on, the list already follows the text, so Enter chooses the current row. With
  // it off, Enter runs the search and choosing takes another step in the grid.
  if (chkAutoSearch->isChecked()) {
    if (RecordCount() > 0) chooseRow();
  } else {
    Data_Displayer();
  }
}

bool frmDisplayOutPatient::HighLight_DisplayRow(int row, bool highlight) {
  const int current = grdDispWindow->Row();
  // The flag is saved and restored, not simply set to true, so a caller that has switched it off
  // finds it unchanged. The current row is put back in the same way after painting.
  const bool flag = m_searchFlag;
  m_searchFlag = false;
  patients::PaintRow(*grdDispWindow, row, patients::VbColor(highlight ? kHighlight : kPlain));
  grdDispWindow->setRow(current);
  m_searchFlag = flag;
  return false;
}

void frmDisplayOutPatient::Highlight_SelectedRow() {
  const int row = grdDispWindow->Row();
  // The grid's row numbers include the heading, while selectRow counts from 0 below it: with one
  // fixed row, grid row 3 is table row 2.
  if (row >= grdDispWindow->FixedRows() && row < grdDispWindow->Rows()) grdDispWindow->selectRow(row - 1);
}

int frmDisplayOutPatient::RecordCount() const {
  // The grid keeps a blank row when nothing is found, so its rows count only if at least one was
  // fetched. With 2 rows and 1 fixed row the difference is 1, which would otherwise pass for a
  // patient.
  return m_rows.IsOpen() && m_rows.FetchedCount() > 0 ? grdDispWindow->Rows() - grdDispWindow->FixedRows() : 0;
}

void frmDisplayOutPatient::chooseRow() {
  const int index = grdDispWindow->Row() - grdDispWindow->FixedRows();
  // The index starts at 0 below the heading, so grid row 1 is index 0. The heading and the blank
  // row of an empty list are refused here.
  if (index < 0 || index >= RecordCount()) return;
  // the visit number: the bound rows' second column
  IDNum = grdDispWindow->TextMatrix(grdDispWindow->Row(), grdDispWindow->FixedCols() + 1);
  gOPDRowChosen = true;
  // IDNum and this mark must be set before Unload, because Form_Unload reads them to write to the
  // caller.
  m_chosen = true;
  Unload();
}

void frmDisplayOutPatient::Form_Unload(bool&) {
  // The mark tells a choice from Cancel. It is reset at once, so a later closing without a choice
  // writes nothing.
  if (!m_chosen) return;
  m_chosen = false;
  if (Mode == 1) ui::RunHandler([this] { writeToCaller(); });
}

void frmDisplayOutPatient::writeToCaller() {
  db::Recordset rs = CurrentUserConnection().Execute(db::Sql(QStringLiteral("CLINICAL_AREA..sp_Search_FullRegisteredOPD %1"), IDNum.trimmed()));
  if (rs.Eof()) {
    // The visit was listed but is no longer found, so the choice is withdrawn and no box is
    // written.
    gOPDRowChosen = false;
    return;
  }
  const QString hospNum = rs["HospNum"].Text();
  // Neb is tested before Proc, and the reprinting form is used only when neither is set. If the
  // form picked is not there, nothing is written and no other form is tried.
  if (Neb) {
    if (ui::Form* neb = ui::formByName(QStringLiteral("frmNebulization"))) {
      patients::SetControlText(*neb, QStringLiteral("txtRequestEntry"), IDNum);
      patients::SetControlText(*neb, QStringLiteral("txtHospNum"), hospNum);
    }
  } else if (Proc) {
    if (ui::Form* ledger = ui::formByName(QStringLiteral("frmPatientLedger"))) {
      patients::SetControlText(*ledger, QStringLiteral("txtRequestEntry"), IDNum);
      // The number at the end selects one of several labels that share this name.
      patients::SetControlText(*ledger, QStringLiteral("lblRequestEntry"), hospNum, 0);
      patients::SetControlText(*ledger, QStringLiteral("lblRequestEntry"), momentText(rs["DcrDate"]), 2);
      patients::SetControlText(*ledger, QStringLiteral("lblRequestEntry"), momentText(rs["AdmDate"]), 3);
      ledger->setProperty("Company", rs["Company"].Text());
      ledger->setProperty("AccountNum", rs["AccountNum"].Text());
    }
  } else if (ui::Form* reprint = ui::formByName(QStringLiteral("frmRePrinting"))) {
    patients::SetControlText(*reprint, QStringLiteral("txtRequestEntry"), IDNum, 0);
    patients::SetControlText(*reprint, QStringLiteral("lblRequestEntry"), hospNum, 0);
    patients::SetControlText(*reprint, QStringLiteral("lblRequestEntry"), rs["fullname"].Text(), 5);
    const QString account = rs["AccountNum"].Text();
    patients::SetControlText(*reprint, QStringLiteral("lblRequestEntry"),
                             rs["Company"].IsNull() ? account : account + QLatin1Char('-') + rs["Company"].Text(), 6);
    patients::SetControlText(*reprint, QStringLiteral("lblRequestEntry"), QStringLiteral("OPD"), 4);
  }
}

bool frmDisplayOutPatient::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == txtSearchStr) {
      // Returning true consumes the key, so Enter reaches neither the box nor a default button of
      // the window.
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        ui::RunHandler([this] { HitSelect(); });
        return true;
      }
      if (key == Qt::Key_Down) {
        if (RecordCount() > 0) {
          // Down goes to the second patient if there is one, otherwise to the only one. Row 0 is
          // the heading, so these are rows 2 and 1. Setting the focus then leads to the FocusIn
          // branch below, which writes the name into the box.
          grdDispWindow->setRow(RecordCount() >= 2 ? 2 : 1);
          grdDispWindow->setFocus();
        }
        return true;
      }
      const QString text = txtSearchStr->text();
      const bool oneLeft = (key == Qt::Key_Delete || key == Qt::Key_Backspace) && text.size() == 1;
      const bool allSelected = key == Qt::Key_Delete && !text.isEmpty() && txtSearchStr->selectedText() == text;
      if (oneLeft || allSelected) ui::RunHandler([this] { Data_Displayer(); });
    } else if (watched == grdDispWindow && key == Qt::Key_Backspace) {
      // Backspace in the grid returns to the box with the whole text selected, so the next letter
      // typed replaces it.
      txtSearchStr->selectAll();
      txtSearchStr->setFocus();
      return true;
    }
  } else if (event->type() == QEvent::FocusIn && watched == grdDispWindow && RecordCount() > 0) {
    // Entering the grid paints the first patient's row plain and copies the current row's name
    // into the box. The event is not consumed and goes on to the base class.
    HighLight_DisplayRow(1, false);
    WriteToBox();
  }
  return ui::Form::eventFilter(watched, event);
}

KAVDELL_REGISTER_FORM(frmDisplayOutPatient)
