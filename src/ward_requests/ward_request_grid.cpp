// The item grid of the ward request entry and its floating editor.
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

#include "core/globals.h"
#include "core/modGlobals_lookups.h"
#include "core/modMain_lookups.h"
#include "platform/components/code_search.h"
#include "platform/components/drug.h"
#include "platform/components/drug_list.h"
#include "platform/db/connection.h"
#include "platform/db/values.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/msgbox.h"
#include "ward_requests/WardRequestEntry.h"


namespace {

// The editor's length limit per column (0: none).
constexpr std::array<int, 8> kColMaxLen = {0, 5, 35, 8, 3, 3, 30, 0};

// A price or amount as plain decimal text: "37.5", "120".
QString plain(double v) {
  // Four decimals guarantee a point, which stops the zero stripping: 120 becomes "120.0000", then
  // "120.", then "120", and never "12".
  QString s = db::FixedText(v, 4);
  while (s.endsWith(QLatin1Char('0'))) s.chop(1);
  // A whole number leaves a bare point behind, which goes here.
  if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  return s;
}

const QString kKov = QStringLiteral("KOV");

}  // namespace

QString WardRequestEntry::cell(int row, int col) const { return mshflexEntry->TextMatrix(row, col); }
void WardRequestEntry::setCell(int row, int col, const QString& text) { mshflexEntry->setTextMatrix(row, col, text); }
void WardRequestEntry::blankCells(int row, int from, int to) {
  for (int c = from; c <= to; ++c) setCell(row, c, QString());
}

// Goes by the grid's current column, not by editorCol_.
bool WardRequestEntry::editorColumnNumeric() const {
  const int col = mshflexEntry->Col();
  return col == kQuantity || col == kAmount;
}

// Brings the grid back to a heading and one numbered, empty row, and the editor back to that row's
// code. Item numbering restarts with it: lastItemNo_ is 1 because row 1 is already there.
void WardRequestEntry::prepareGrid() {
  colMaxLen_ = kColMaxLen;
  excemptCols_[2] = kAmount;
  lastItemNo_ = 1;
  patientType_.clear();  // no row is priced yet

  ui::FlexGrid& g = *mshflexEntry;
  quiet_ = true;
  g.Clear();
  g.setCols(kColumns);
  g.setRows(2);
  g.setFixedCols(1);
  const QStringList headers = {QStringLiteral("#"),      QStringLiteral("Code"),   QStringLiteral("Item Description"),
                               QStringLiteral("Freq."),  QStringLiteral("Quantity"), QStringLiteral("Amount"),
                               QStringLiteral("Remarks")};
  for (int c = 0; c < kColumns; ++c) setCell(0, c, c < headers.size() ? headers[c] : QString());
  for (int c = 0; c < kColumns; ++c) g.setColAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
  setCell(1, kNo, QStringLiteral(" 1"));

  // Widths in twips, from the width the header gives the Freq. column.
  const int gridWidth = std::max(g.viewport()->width(), 760) * ui::TwipsPerPixel;
  // All narrow columns derive from this width. If it comes to 900 twips, w0 is 350 and w1 is 850,
  // so the description starts at 3400 for the pharmacy and 4400 otherwise.
  const int freqHeader = (QFontMetrics(g.horizontalHeader()->font()).horizontalAdvance(QStringLiteral("Freq.  ")) + 12) * ui::TwipsPerPixel;
  const int w4 = gridWidth / 11;
  const int w0 = freqHeader / 3 + 50;
  const int w1 = w0 + 500;
  g.setColWidth(kQuantity, w4);
  g.setColWidth(kNo, w0);
  g.setColWidth(kCode, w1);
  g.setColWidth(kDescription, w1 * 4 + (settings_.pharmacy ? 0 : 1000));
  g.setColWidth(kFreq, w0 + 500);
  g.setColWidth(kRemarks, w4 * 2 + 500);
  // Amount, the generic flag and the prices are kept, never shown; the supply grid has no Freq.
  for (int c : {int(kAmount), int(kGeneric), int(kPrice), int(kPriceIn)}) g.setColumnHidden(c, true);
  g.setColumnHidden(kFreq, !settings_.pharmacy);
  g.horizontalHeader()->setStretchLastSection(false);
  // The description takes what the window has beyond the columns' widths.
  g.horizontalHeader()->setSectionResizeMode(kDescription, QHeaderView::Stretch);
  // setCurrentCell counts rows without the heading, so 0 here is grid row 1 in cell() and
  // setCell().
  g.setCurrentCell(0, kCode);
  quiet_ = false;

  txtEntry->setFixedHeight(g.rowHeight(0));
  txtEntry->setMaxLength(32767);
  editorRow_ = 1;
  editorCol_ = kCode;
}

// Tells whether the editor must stay out of a column. Besides hidden columns, those listed in
// excemptCols_ are barred unless the current row's code is "00".
bool WardRequestEntry::ExcemptCol(int Col) const {
  // Hidden columns are never edited.
  if (Col <= kNo || Col >= mshflexEntry->Cols() || mshflexEntry->isColumnHidden(Col)) return true;
  const bool zeroCode = cell(mshflexEntry->Row(), kCode) == QLatin1String("00");
  for (int i = 0; i <= 5; ++i)
    if (Col == excemptCols_[size_t(i)] && !zeroCode) return true;
  return false;
}

void WardRequestEntry::placeEditor() {
  // The model does not count the heading row, so its row is one less than the grid's. The
  // rectangle is drawn in by a pixel on each side to leave the cell's lines visible.
  const QRect r = mshflexEntry->visualRect(mshflexEntry->model()->index(editorRow_ - 1, editorCol_));
  txtEntry->setGeometry(r.adjusted(1, 1, -1, -1));
}

// Moves the editor over a cell and loads the cell's text. For a barred column it returns at once,
// leaving the editor's place, text and visibility as they were.
void WardRequestEntry::PutTextBox(int Col, int Row) {
  if (ExcemptCol(Col)) return;
  editorRow_ = Row;
  editorCol_ = Col;
  // Scrolling comes before placing, because visualRect gives the cell's position as currently
  // scrolled.
  if (Row >= 1) mshflexEntry->scrollTo(mshflexEntry->model()->index(Row - 1, Col));
  placeEditor();
  if (txtEntry->isHidden()) txtEntry->show();
  txtEntry->setText(cell(Row, Col));
  // What the cell held is selected: typing replaces it rather than adding to it.
  txtEntry->selectAll();
  showHint();
}

void WardRequestEntry::enterCell() {
  const int col = mshflexEntry->Col();
  // The limit is set before PutTextBox loads the text, since QLineEdit cuts text to its maximum
  // length. Columns without a limit get 32767.
  txtEntry->setMaxLength(col < int(colMaxLen_.size()) && colMaxLen_[size_t(col)] > 0 ? colMaxLen_[size_t(col)] : 32767);
  PutTextBox(col, mshflexEntry->Row());
  if (txtEntry->isVisible()) txtEntry->setFocus();
}

void WardRequestEntry::leaveCell(int row, int col) {
  // Text not committed with Enter is dropped.
  txtEntry->hide();
  txtEntry->clear();
  // A row that became complete gets a fresh entry row below it when the user leaves one of its
  // visible columns.
  if (col < kGeneric && CompleteRow(row)) AddRow(row);
}

void WardRequestEntry::showHint() {
  switch (mshflexEntry->Col()) {
    case kCode:
      lblMessage->setText(QStringLiteral("Type Item Code or first 4 letters of Item Name then Press <Enter>...."));
      break;
    case kFreq:
      lblMessage->setText(QStringLiteral("Type Dosage Code or first letters of Dosage Name then Press <Enter>...."));
      break;
    case kQuantity:
      lblMessage->setText(QStringLiteral("Type Quantity to request then Press <Enter>...."));
      break;
    case kRemarks:
      lblMessage->setText(QStringLiteral("Type Addition Remarks and then Press <Enter>...."));
      break;
    default:
      break;
  }
}

// Tests for text, not for value, so an amount of "0", as generic items have, counts as filled. A
// frequency is needed only for the pharmacy.
bool WardRequestEntry::CompleteRow(int Row) const {
  auto filled = [&](int c) { return !cell(Row, c).isEmpty(); };
  return filled(kCode) && (!settings_.pharmacy || filled(kFreq)) && filled(kQuantity) && filled(kAmount);
}

// True when something besides the row number is in the row, hidden columns included. Column 0 is
// left out because it holds the number even in an empty row.
bool WardRequestEntry::QualifiedRow(int Row) const {
  for (int c = 1; c < mshflexEntry->Cols(); ++c)
    if (!cell(Row, c).trimmed().isEmpty()) return true;
  return false;
}

// Looks for the code in other rows, ignoring outer spaces. The current row is passed over so that
// entering its own code again is no duplicate, and the last grid row is not compared: with Rows()
// at 4, rows 1 and 2 are.
bool WardRequestEntry::Check_Code(const QString& Code) const {
  for (int i = 1; i <= mshflexEntry->Rows() - 2; ++i)
    if (Code.trimmed() == cell(i, kCode).trimmed() && i != mshflexEntry->Row()) return true;
  return false;
}

void WardRequestEntry::AddRow(int Row) {
  const int rows = mshflexEntry->Rows();
  // Beyond the first entry row, the last row must be complete as well as the given one. This keeps
  // a second call for the same row from adding another blank line.
  if (rows > 2 ? !(CompleteRow(rows - 1) && CompleteRow(Row)) : !CompleteRow(Row)) return;
  ++lastItemNo_;
  quiet_ = true;
  mshflexEntry->setRows(rows + 1);
  quiet_ = false;
  // Rows are counted from 0 with the heading, so the old row count is the index of the new row.
  setCell(rows, kNo, QStringLiteral(" ") + QString::number(lastItemNo_));
}

void WardRequestEntry::DeleteRow(int Row) {
  ui::FlexGrid& g = *mshflexEntry;
  // The first entry row is not taken out, so the grid keeps a line to type in and lastItemNo_
  // stands.
  if (Row == g.FixedRows()) {
    blankCells(g.Row(), kCode, kRemarks);
  } else {
    quiet_ = true;
    g.RemoveItem(Row);
    quiet_ = false;
    --lastItemNo_;
  }
  // The editor goes to the code of the last row; the grid's current cell follows it there, so that
  // an Enter writes where the editor stands.
  quiet_ = true;
  // Rows() includes the heading and setCurrentCell does not, hence 2 off for the last row here and
  // 1 off in PutTextBox.
  g.setCurrentCell(g.Rows() - 2, kCode);
  quiet_ = false;
  txtEntry->setMaxLength(colMaxLen_[kCode]);
  PutTextBox(kCode, g.Rows() - 1);
  if (fmeItemList->isEnabled()) txtEntry->setFocus();
}

void WardRequestEntry::moveTo(int row, int col) {
  if (row != mshflexEntry->Row()) mshflexEntry->setRow(row);
  if (col != mshflexEntry->Col()) mshflexEntry->setCol(col);
}

// Finds the next column the editor may enter: from Quantity it passes the hidden Amount and gives
// Remarks. When none is left it returns the column it was given.
int WardRequestEntry::nextColumn(int col) const {
  int c = col + 1;
  while (c <= kRemarks && ExcemptCol(c)) ++c;
  return c <= kRemarks ? c : col;
}

// Moves the editor or commits its text. Home and End go to the nearest editable column on that
// side, not to the end of the row. An unlisted key returns early and leaves the editor as it is.
void WardRequestEntry::editorKey(int key) {
  ui::FlexGrid& g = *mshflexEntry;
  const int col = g.Col();
  switch (key) {
    case Qt::Key_Home: {
      int c = col - 1;
      while (c >= kCode && ExcemptCol(c)) --c;
      if (c >= kCode) moveTo(g.Row(), c);
      break;
    }
    case Qt::Key_End: {
      int c = col + 1;
      while (c <= kRemarks && ExcemptCol(c)) ++c;
      if (c <= kRemarks) moveTo(g.Row(), c);
      break;
    }
    case Qt::Key_Up:
      if (g.Row() > 1) moveTo(g.Row() - 1, col);
      break;
    case Qt::Key_Down:
      if (g.Row() < g.Rows() - 1) moveTo(g.Row() + 1, col);
      break;
    case Qt::Key_Left:
    case Qt::Key_Right:
      break;
    case Qt::Key_Return: {
      // A refused entry keeps the editor in place, without the reload at the end that would bring
      // back the cell's old text.
      if (!commitCell(col)) return;
      const int row = g.Row();
      // The row is added before the move, so that Enter in the last row's Remarks has a new row to
      // go to.
      if (CompleteRow(row) && col < kGeneric) AddRow(row);
      if (col == kRemarks) {
        moveTo(row < g.Rows() - 1 ? row + 1 : row, kCode);
      } else {
        moveTo(row, nextColumn(col));
      }
      break;
    }
    default:
      return;
  }
  // Closing step: the editor is reloaded from its cell after every handled key.
  const int now = g.Col();
  // The limit table has eight entries, so columns past 7 share the last one, which sets no limit.
  txtEntry->setMaxLength(colMaxLen_[size_t(std::min(now, 7))] > 0 ? colMaxLen_[size_t(std::min(now, 7))] : 32767);
  PutTextBox(now, g.Row());
}

// Takes the editor's text into the current row. False means the entry was refused and the caller
// must not move on.
bool WardRequestEntry::commitCell(int col) {
  const int row = mshflexEntry->Row();
  switch (col) {
    case kCode: {
      // A look-up that fails half-way leaves the row as it was.
      QStringList before;
      // The look-up writes several cells and can throw between them, so the whole row is copied
      // beforehand, hidden columns too.
      for (int c = 0; c < mshflexEntry->Cols(); ++c) before << cell(row, c);
      try {
        return lookUpItem();
      } catch (...) {
        for (int c = 0; c < before.size(); ++c) setCell(row, c, before[c]);
        throw;
      }
    }
    case kDescription:
      setCell(row, kDescription, txtEntry->text());
      return true;
    case kFreq:
      return lookUpDosage();
    case kQuantity:
      if (!applyQuantity(row, txtEntry->text())) return false;
      return true;
    case kRemarks:
      setCell(row, kRemarks, txtEntry->text());
      return true;
    default:
      return true;
  }
}

void WardRequestEntry::Get_StockOnHand(const QString& ItemID) { modGlobals::Get_OnHand(ItemID, QLatin1String(settings_.location)); }

// Accepts a quantity above zero and up to the stock on hand, then stores and prices it. With 10 in
// stock, 10 passes, while 12 and 0 are refused with different messages. A refusal leaves the row's
// cells unchanged.
bool WardRequestEntry::applyQuantity(int row, const QString& quantity) {
  // The stock is asked for again at each call because gOnHand is shared and may still hold another
  // item's figure.
  Get_StockOnHand(cell(row, kCode));
  const double n = db::LeadingNumber(quantity);
  if (n > gOnHand) {
    ui::MsgBox(QStringLiteral("Available stockOnhand for this item is : (") + plain(gOnHand) +
                   QStringLiteral(") \r\n Please enter quantity not greater than the stock onhand"),
               ui::vbOKOnly | ui::vbInformation);
    // lookUpDosage also comes through here while the editor stands in Freq., and its text must not
    // be wiped then.
    if (txtEntry->isVisible() && mshflexEntry->Col() == kQuantity) txtEntry->clear();
    return false;
  }
  if (n <= 0) {
    ui::MsgBox(QStringLiteral("Quantity should be greater than zero!"), ui::vbOKOnly);
    return false;
  }
  priceQuantity(row, quantity);
  return true;
}

// Stores the quantity as typed and works out the amount from the row's hidden price cells, so
// those must be filled first. At 12.5 in-patient and 15 out-patient, a supply quantity of 3 gives
// "37.5" or "45".
void WardRequestEntry::priceQuantity(int row, const QString& quantity) {
  setCell(row, kQuantity, quantity);
  // Central supply charges an out-patient the out-patient price, a confined patient the in-patient
  // one, by the patient the form accepted (not the radio button as it now stands); the
  // pharmacy's unit price is the in-patient price.
  const int priceColumn = settings_.supplyPricing && !outPatient() ? kPriceIn : kPrice;
  setCell(row, kAmount, plain(db::LeadingNumber(quantity) * db::LeadingNumber(cell(row, priceColumn))));
}

bool WardRequestEntry::lookUpDosage() {
  if (!gCodeSearch) throw db::DbError(QStringLiteral("The code search is not available"));
  if (!gCodeSearch->SearchListing(txtEntry->text(), clsCodeSearch::kDosageListing)) {
    ui::MsgBox(QStringLiteral("Dosage Code Does not Exist !"), ui::vbOKOnly);
    return false;
  }
  const int row = mshflexEntry->Row();
  // The cell gets the code of the dosage found, not the text typed to find it.
  setCell(row, kFreq, gCodeSearch->DosageRecord.ResultCode);
  // The dosage's quantity is taken as if typed: checked against the stock and priced. A refused
  // one leaves the quantity to the user.
  applyQuantity(row, gCodeSearch->DosageRecord.Frequency);
  return true;
}

// Resolves the editor's text to an item and fills the current row. Text that is not a code goes
// through the selection list first; then the item is searched, tested and written, with the prices
// kept in hidden columns for priceQuantity. False keeps the editor on the code.
bool WardRequestEntry::lookUpItem() {
  if (txtEntry->text().trimmed() == QLatin1String("00")) {
    txtEntry->clear();
    return true;
  }
  for (size_t i = 0; i < settings_.skippedAfterCode.size(); ++i)
    if (settings_.skippedAfterCode[i] > 0) excemptCols_[i + 1] = settings_.skippedAfterCode[i];

  // Only the part before a point is judged: "123.4" counts as a code through 123, while "PARA" or
  // "0" opens the list.
  const bool numeric = db::LeadingNumber(txtEntry->text().trimmed().section(QLatin1Char('.'), 0, 0)) > 0;
  const QString location = QString::fromLatin1(settings_.location);
  if (!gDrug || !gDrugList) throw db::DbError(QStringLiteral("The drug master is not available"));
  if (!numeric) {
    gDrugList->ListTitle = QString::fromLatin1(settings_.listTitle);
    QVariant option = false;
    if (settings_.pharmacy) option = gClientName == kKov ? QVariant(true) : QVariant(location);
    // The chosen code replaces the typed text, since the searches and checks below read the
    // editor. An empty choice ends the look-up with the row untouched.
    txtEntry->setText(gDrugList->ShowList(txtEntry->text(), option, location));
    if (txtEntry->text().isEmpty()) return false;
  }
  const int row = mshflexEntry->Row();
  const QString idNum = txtIdNum->text();
  const QString kind = QString::fromLatin1(settings_.kind);
  clsDrugItem& drug = *gDrug->Drug;

  auto requested = [&] {
    const QString code = txtEntry->text();
    // The second check runs only if the first finds nothing. A hit in either clears the editor and
    // the code cell.
    if (modMain::Check_ExamRequested(idNum, code, kind) || modMain::Check_ExamPostedToday(idNum, code, kind)) {
      txtEntry->clear();
      setCell(row, kCode, QString());
      return true;
    }
    return false;
  };
  auto notFound = [] {
    ui::MsgBox(QStringLiteral("Code Not Exists!"), ui::vbOKOnly);
    return false;
  };
  // Status and duplicate; the editor then holds the item's own code.
  auto itemRefused = [&] {
    if (drug.Status) {
      ui::MsgBox(QStringLiteral("Record is inactive...please reenter..."), ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Message"));
      return true;
    }
    // This has to come before the duplicate test and before requested(), which both compare by the
    // editor's text: an item found by another code is then checked under its own.
    txtEntry->setText(drug.DrugCode);
    if (Check_Code(txtEntry->text())) {
      ui::MsgBox(QLatin1String(settings_.duplicateText), ui::vbOKOnly);
      txtEntry->clear();
      return true;
    }
    return false;
  };

  if (gByGeneric) {
    // A generic match is tried first, and the location narrows it only for a supply entry chosen
    // from the list. Without a match the text is searched again as a brand item.
    const bool generic = !settings_.pharmacy && !numeric ? drug.generic.Search(txtEntry->text(), location) : drug.generic.Search(txtEntry->text());
    if (generic) {
      if (requested()) return false;
      setCell(row, kCode, txtEntry->text());
      setCell(row, kDescription, drug.generic.GenericName + QLatin1Char('(') + drug.generic.ClassificationName + QLatin1Char(')'));
      // Generic items carry no price, so their amount stays 0 whatever the quantity. The "0" still
      // fills the cell, which CompleteRow needs.
      setCell(row, kAmount, QStringLiteral("0"));
      setCell(row, kGeneric, QStringLiteral("1"));
      setCell(row, kPrice, QStringLiteral("0"));
      setCell(row, kPriceIn, QStringLiteral("0"));
      return true;
    }
    gDrugList->ListTitle = QString::fromLatin1(settings_.listTitle);
    const bool found = settings_.pharmacy && numeric ? drug.SearchDrug(txtEntry->text()) : drug.SearchDrug(txtEntry->text(), location);
    if (!found) return notFound();
    if (itemRefused() || requested()) return false;
    // A brand item of the generic mode comes as needed, one at a time, without the stock test.
    const QString in = plain(drug.Invent.SellingPriceIn);
    setCell(row, kCode, txtEntry->text());
    setCell(row, kDescription, drug.DrugName);
    setCell(row, kFreq, QStringLiteral("PRN"));
    setCell(row, kPrice, settings_.pharmacy ? in : plain(db::LeadingNumber(drug.Invent.SellingPriceOut)));
    setCell(row, kPriceIn, in);
    // Called last because it reads the price cells just written; for a quantity of 1 the amount
    // equals the unit price.
    priceQuantity(row, QStringLiteral("1"));
    return true;
  }

  const bool found = settings_.pharmacy ? drug.SearchDrug(txtEntry->text()) : drug.SearchDrug(txtEntry->text(), location);
  if (!found) return notFound();
  // The question appears only when all four conditions hold. The setting and the classification
  // are tested first, so the patient and list checks are skipped for other items.
  if (settings_.pharmacy && gActivatePNF && modGlobals::Check_ClassificationType(drug.DrugCode) &&
      modGlobals::Check_IfValidPHICPatient(idNum) && !modGlobals::Check_IfPNF(drug.DrugCode)) {
    if (ui::MsgBox(drug.DrugName + QStringLiteral(" is not under PNF List. Do you want to Proceed?"), ui::vbYesNo | ui::vbQuestion) ==
        ui::vbNo) {
      blankCells(row, kDescription, kAmount);
      return false;
    }
  }
  // With this flag set, an item whose stock is 0 or less is refused already at the code, before a
  // quantity is typed.
  if (gAllowZeroOnHand) {
    Get_StockOnHand(txtEntry->text());
    if (gOnHand <= 0) {
      ui::MsgBox(drug.DrugName + QStringLiteral(" has no stocks left. The system can't process the specified item."),
                 ui::vbOKOnly | ui::vbInformation);
      blankCells(row, kCode, kAmount);
      return false;
    }
  }
  // itemRefused() goes first because it puts the item's own code in the editor, which requested()
  // then reads.
  if (itemRefused() || requested()) return false;
  const QString in = plain(drug.Invent.SellingPriceIn);
  setCell(row, kCode, txtEntry->text());
  setCell(row, kDescription, drug.DrugName);
  // The amount starts as the price of one unit. The row is not complete until a quantity is
  // entered, and priceQuantity then replaces this figure.
  setCell(row, kAmount, in);
  setCell(row, kGeneric, QStringLiteral("0"));
  // The pharmacy keeps the in-patient price in both price columns. The out-patient price passes
  // through LeadingNumber first, so that plain() gets a number.
  setCell(row, kPrice, settings_.pharmacy ? in : plain(db::LeadingNumber(drug.Invent.SellingPriceOut)));
  setCell(row, kPriceIn, in);
  return true;
}
