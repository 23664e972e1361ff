/*
 * Runs a small entry grid with one text box laid over the current cell; each change of its text
 * goes straight into the cell, so later steps read the grid and not the box. Enter drives the
 * flow: a code is looked up and fills name and price, a quantity works out the amount and the
 * total, and the cursor goes on. The grid's current row and column are the state these steps
 * share, so the editor is closed before the cursor moves and opened again afterwards.
 */
#include "cash_assessment/frmAssess.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "core/globals.h"
#include "platform/components/code_search.h"
#include "platform/db/values.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmAssess.h"

KAVDELL_REGISTER_FORM(frmAssess)

namespace {

QString money(double value) { return db::FixedText(value, 2); }

}  // namespace

frmAssess::frmAssess() : Form(QStringLiteral("frmAssess")), ui_(std::make_unique<Ui::frmAssess>()) {
  ui_->setupUi(this);
  txtSname = ui_->txtSname;
  txtEntry = ui_->txtEntry;
  txtGross = ui_->txtGross;
  grdTable = ui_->grdTable;
  cmdSave = ui_->cmdSave;
  cmdPrint = ui_->cmdPrint;
  cmdClose = ui_->cmdClose;
  txtEntry->hide();
  txtEntry->installEventFilter(this);
  grdTable->installEventFilter(this);
  grdTable->setSelectionMode(QAbstractItemView::SingleSelection);
  grdTable->setRowSelection(false);
  // A click enters its cell through grdTable_Click; the keys through the move.
  ui::connectHandler(grdTable, &QTableWidget::currentCellChanged, this, [this] {
    // A mouse press changes the current cell while the button is still down, and cellClicked
    // follows. Without this test a click would enter its cell twice.
    if (QGuiApplication::mouseButtons() == Qt::NoButton) grdTable_EnterCell();
  });
  ui::connectHandler(grdTable, &QTableWidget::cellClicked, this, [this] { grdTable_Click(); });
  ui::connectHandler(txtEntry, &QLineEdit::textChanged, this, [this] { txtEntry_Change(); });
}

frmAssess::~frmAssess() = default;

void frmAssess::Form_Load() { Initialize_Table(); }

void frmAssess::Initialize_Table() {
  txtEntry->hide();
  // Resetting the grid and placing the cursor changes the current cell; with signals on, that
  // would open the editor over a half-built table.
  const QSignalBlocker quiet(grdTable);
  grdTable->Clear();
  grdTable->setCols(6);
  grdTable->setRows(kLines + 1);
  grdTable->setFixedRows(1);
  grdTable->setFixedCols(1);
  const char* headings[6] = {"", "Exam Code", "Exam Name", "Exam Price", "Quantity", "Amount"};
  const int widths[6] = {200, 1200, 4000, 1200, 1000, 1000};  // the headings whole
  for (int c = 0; c < 6; ++c) {
    grdTable->setTextMatrix(0, c, QLatin1String(headings[c]));
    grdTable->setColWidth(c, widths[c]);
  }
  for (int c : {int(kPrice), int(kQuantity), int(kAmount)}) grdTable->setColAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  ColLocked.fill(false);
  ColLookup.fill(false);
  ColInputKind.fill(0);
  // Price and amount are left unlocked although they are not typed: the cursor may land on them,
  // and txtEntry_GotFocus then carries it on.
  ColLocked[kName] = true;
  ColLookup[kCode] = true;
  ColInputKind[kCode] = 1;
  ColInputKind[kQuantity] = 2;
  ColInputKind[kPrice] = 3;
  grdTable->setRow(1);
  grdTable->setCol(kCode);
  txtGross->clear();
}

double frmAssess::cellNumber(int row, int col) const { return db::LeadingNumber(grdTable->TextMatrix(row, col)); }

void frmAssess::moveTo(int row, int col) {
  // Row and column are set one after the other, so the signal would fire for a cell in between.
  // The callers open the editor themselves once both are right.
  const QSignalBlocker quiet(grdTable);
  grdTable->setRow(row);
  grdTable->setCol(col);
}

// ---------------------------------------------------------------------------------------------
// The editor over the current cell

void frmAssess::grdTable_Click() { grdTable_EnterCell(); }

void frmAssess::grdTable_EnterCell() {
  const int r = grdTable->Row(), c = grdTable->Col();
  // Row 0 and column 0 are headings, and a locked column gets no editor.
  if (r < 1 || c < 1 || c >= grdTable->Cols() || ColLocked[size_t(c)]) return;
  ui::ShowCellEditor(*grdTable, *txtEntry, r, c);
  txtEntry_GotFocus();
}

void frmAssess::grdTable_LeaveCell() {
  txtEntry->hide();
  grdTable->setFocus();
}

void frmAssess::txtEntry_Change() {
  // A hidden editor must not write: its text would land in whatever cell is current by then.
  if (txtEntry->isVisible()) grdTable->setTextMatrix(grdTable->Row(), grdTable->Col(), txtEntry->text());
}

// Price and amount are worked out, never typed: the editor passes on over them.
void frmAssess::txtEntry_GotFocus() {
  // Enter on a code moves from column 1 to 3, the price, and from there this step goes on to 4,
  // the quantity. Enter on a quantity moves to 5, the amount, and from there to column 1 of the
  // next line.
  const int c = grdTable->Col();
  if (c != kPrice && c != kAmount) return;
  grdTable_LeaveCell();
  // At the end of the last line the focus stays on Save: entering the cell again would pass over it anew.
  if (Move_NextCell()) grdTable_EnterCell();
}

bool frmAssess::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtEntry && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    bool handled = false;
    ui::RunHandler([&] { handled = txtEntry_KeyDown(key->key()) || txtEntry_KeyPress(key); });
    return handled;
  }
  if (watched == grdTable && event->type() == QEvent::FocusIn) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Only Tab and Shift+Tab open the editor here. grdTable_LeaveCell also gives the grid the
    // focus, with another reason, and would otherwise reopen the editor that Escape has just
    // closed.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) ui::RunHandler([this] { grdTable_EnterCell(); });
  }
  return Form::eventFilter(watched, event);
}

bool frmAssess::txtEntry_KeyDown(int key) {
  const int r = grdTable->Row();
  // The column is kept. On the first line Up, and on the last line Down, is swallowed without a
  // move.
  if ((key == Qt::Key_Up && r > 1) || (key == Qt::Key_Down && r < grdTable->Rows() - 1)) {
    grdTable_LeaveCell();
    moveTo(key == Qt::Key_Up ? r - 1 : r + 1, grdTable->Col());
    grdTable_EnterCell();
    return true;
  }
  return key == Qt::Key_Up || key == Qt::Key_Down;
}

// True when the key was dealt with here (the editor does not see it).
bool frmAssess::txtEntry_KeyPress(QKeyEvent* event) {
  const int c = grdTable->Col();
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    const int r = grdTable->Row();
    if (c == kPrice) {
      grdTable->setTextMatrix(r, c, money(cellNumber(r, c)));
    } else if (c == kQuantity) {
      // The line's amount comes first, because the total is summed from the amount cells.
      Compute_RowAmount();
      Compute_GrossTotal();
    } else if (c == kAmount) {
      grdTable->setTextMatrix(r, c, money(cellNumber(r, c)));
      Compute_GrossTotal();
    }
    // A look-up column does not move on here: Search_Code moves the cursor once the code is found,
    // and leaves it in place when it is not.
    if (!ColLookup[size_t(c)]) {
      grdTable_LeaveCell();
      if (Move_NextCell()) grdTable_EnterCell();
      return true;
    }
    Search_Code(grdTable->TextMatrix(r, c));
    return true;
  }
  if (key == Qt::Key_Escape) {
    grdTable_LeaveCell();
    return true;
  }
  const QString text = event->text();
  if (text.isEmpty() || text.at(0) < QLatin1Char(' ')) return false;  // control keys pass
  switch (ColInputKind[size_t(c)]) {
    case 1:
      if (text != text.toUpper()) {
        // The capital is inserted in place of the typed letter and the key is consumed, or the
        // small letter would follow it into the box.
        txtEntry->insert(text.toUpper());
        return true;
      }
      return false;
    case 2:
      return !QStringLiteral("1234567890.+-").contains(text.at(0));
    default:
      return false;
  }
}

// To the next editable cell of the line, else the first one of the next line; false (and the
// focus on Save) when that would pass the last line.
bool frmAssess::Move_NextCell() {
  const int r = grdTable->Row(), c = grdTable->Col();
  for (int next = c + 1; next < grdTable->Cols(); ++next)
    if (!ColLocked[size_t(next)]) {
      moveTo(r, next);
      return true;
    }
  if (r + 1 > grdTable->Rows() - 1) {
    ui::MsgBox(QStringLiteral("Data entry is limited to 8 items only."), ui::vbInformation);
    cmdSave->setFocus();
    return false;
  }
  for (int next = 1; next < grdTable->Cols(); ++next)
    if (!ColLocked[size_t(next)]) {
      moveTo(r + 1, next);
      return true;
    }
  return false;
}

// ---------------------------------------------------------------------------------------------
// The look-up and the amounts

void frmAssess::Search_Code(const QString& Code) {
  if (grdTable->Col() != kCode) return;
  if (!Search_Exam(Code)) return;
  grdTable_LeaveCell();
  if (Move_NextCell()) grdTable_EnterCell();
}

bool frmAssess::Search_Exam(const QString& Code) {
  try {
    gCodeSearch->SearchMode = true;
    if (!gCodeSearch->SearchListing(Code, clsCodeSearch::kOtherRevenueListing)) return false;
    const clsOtherRevenueRecord& found = gCodeSearch->OtherRevenueRecord;
    const int r = grdTable->Row();
    // The catalogue's code is compared, not the typed text, since the two may differ.
    if (Check_IfDuplicateRow(r, found.ResultCode)) {
      ui::MsgBox(QStringLiteral("Exam already selected."), ui::vbExclamation, QStringLiteral("Assessment"));
      // The editor is closed before the cell is emptied and reopened afterwards, so that it starts
      // from the empty cell.
      grdTable_LeaveCell();
      grdTable->setTextMatrix(r, kCode, QString());
      grdTable_EnterCell();
      return false;
    }
    grdTable->setTextMatrix(r, kCode, found.ResultCode);
    grdTable->setTextMatrix(r, kName, found.OtherRevenue);
    grdTable->setTextMatrix(r, kPrice, money(found.RateA));
    return true;
  } catch (const std::exception& e) {
    ui::MsgBox(QString::fromStdString(e.what()), ui::vbCritical);
    return false;
  }
}

bool frmAssess::Check_IfDuplicateRow(int Row, const QString& Code) {
  // The line's own row is left out: the editor has already written the typed code there, and it
  // would count as its own duplicate.
  for (int r = 1; r < grdTable->Rows(); ++r)
    if (r != Row && grdTable->TextMatrix(r, kCode) == Code) return true;
  return false;
}

void frmAssess::Compute_RowAmount() {
  const int r = grdTable->Row();
  // A price of 150.00 and a quantity of 2 give 300.00.
  grdTable->setTextMatrix(r, kAmount, money(cellNumber(r, kPrice) * cellNumber(r, kQuantity)));
}

void frmAssess::Compute_GrossTotal() {
  double total = 0;
  // Summed afresh over all lines, so a quantity entered again replaces its old amount in the total
  // instead of adding to it.
  for (int r = 1; r < grdTable->Rows(); ++r) total += cellNumber(r, kAmount);
  txtGross->setText(money(total));
}
