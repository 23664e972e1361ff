/*
 * Edits fifteen values in a grid through one line editor that is moved over the current cell.
 * Entering a cell loads its text into the editor, and each change of the editor's text is written
 * back, so the grid holds the values and saving reads only the grid. Stored values come back by
 * field position, not by name. Both save buttons run through Save, which checks, stores and then
 * finishes.
 */
#include "site_results/frmResult_NOZAV.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/recordset.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmResult_NOZAV.h"
#include "platform/db/statement.h"

KAVDELL_REGISTER_FORM(frmResult_NOZAV)

namespace {

// Column 0 holds the labels, column 1 the values and column 2 the normal ranges.
constexpr int kValueCol = 1;
// Label r - 1 belongs to grid row r. The same row order is used to load and to save, so moving a
// label alone would put it beside another value.
const char* const kLabels[frmResult_NOZAV::kValues] = {"FIO2%", "BODY TEMP", "pH",        "pCO2", "pO2",
                                                        "HCO3",  "TCO2",      "BE-ecf",    "BE-b", "SBC",
                                                        "AlveolarO2", "a/A",  "P50",       "PO2/FIO2", "SO2%"};
// Rows are grid rows counted from 1, so row 3 is the pH, which is kLabels[2].
const struct {
  int row;
  const char* range;
} kRanges[] = {{3, "7.35-7.45"}, {4, "35-45 mmHg"}, {5, "80-100 mmHg"}, {6, "22-26 mEq/L"}, {9, "-2/+2 mEq/L"}};

}  // namespace

frmResult_NOZAV::frmResult_NOZAV() : site_results::SecondGenerationForm(QStringLiteral("frmResult_NOZAV")), ui_(std::make_unique<Ui::frmResult_NOZAV>()) {
  ui_->setupUi(this);
  // Done before the window is first shown, since setWindowFlags hides a window that is already
  // visible.
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  grdResult = ui_->grdResult, txtEntryABG = ui_->txtEntryABG, txtDiagnosis = ui_->txtDiagnosis, txtCaseNum = ui_->txtCaseNum;
  txtResult = ui_->txtResult, sstbResultEntry = ui_->sstbResultEntry;
  cmdCancel = ui_->cmdCancel;

  grdResult->setCols(3);
  // One row more than the values: row 0 is the heading, given no height below, so values start at
  // row 1.
  grdResult->setRows(kValues + 1);
  for (int c = 0; c < 3; ++c) grdResult->setColWidth(c, 2350);
  grdResult->setRowHeight(0, 0);
  grdResult->setRowSelection(false);
  for (int r = 1; r <= kValues; ++r) {
    grdResult->setRowHeight(r, 300);
    grdResult->setTextMatrix(r, 0, QLatin1String(kLabels[r - 1]));
  }
  for (const auto& range : kRanges) grdResult->setTextMatrix(range.row, 2, QLatin1String(range.range));
  // Keeps the editor above its sibling widgets, or the grid could cover it.
  txtEntryABG->raise();

  BindSecondGeneration();
  connect(grdResult, &QTableWidget::currentCellChanged, this, [this] { grdResult_EnterCell(); });
  // Each keystroke lands in the cell at once, so a Save without Enter keeps it.
  connect(txtEntryABG, &QLineEdit::textChanged, this, [this](const QString& text) {
    // The column check keeps typed text out of the labels and ranges. Loading the editor also
    // comes through here, so the current cell must change before the editor's text does.
    if (grdResult->Col() == kValueCol) grdResult->setTextMatrix(grdResult->Row(), kValueCol, text);
  });
  ui::connectHandler(cmdSave, &QPushButton::clicked, this, [this] { Save(false); });
  ui::connectHandler(cmdPrint, &QPushButton::clicked, this, [this] { Save(true); });
  ui::connectHandler(cmdCancel, &QPushButton::clicked, this, &frmResult_NOZAV::cmdCancel_Click);
}

frmResult_NOZAV::~frmResult_NOZAV() = default;

QString frmResult_NOZAV::Value(int row) const { return grdResult->TextMatrix(row, kValueCol); }

void frmResult_NOZAV::Form_Load() {
  sstbResultEntry->setCurrentIndex(0);
  SecondGenerationForm::Form_Load();
}

// The editor on row 1, whether the window opens or comes back; the interpretation box is reached
// by its tab only.
void frmResult_NOZAV::Form_Activate() {
  if (sstbResultEntry->currentIndex() != 0) return;
  grdResult->setCurrentCell(-1, -1);
  grdResult->setRow(1);
  grdResult->setCol(kValueCol);
  // Called directly so that the editor is loaded and focused even if the moves above signal no
  // cell change.
  grdResult_EnterCell();
}

void frmResult_NOZAV::ClearValues() {
  for (int r = 1; r <= kValues; ++r) grdResult->setTextMatrix(r, kValueCol, QString());
  txtResult->clear();
  txtCaseNum->clear();
  txtDiagnosis->clear();
}

void frmResult_NOZAV::ShowStoredValues(const db::Recordset& v) {
  txtResult->setPlainText(v["Interpretation"].Text());
  // Row r reads field r + 2: row 1 takes field 3 and row 15 field 17. A shorter row ends the loop
  // early; with 10 fields the last grid row filled is 7.
  for (int r = 1; r <= kValues && r + 2 < v.FieldCount(); ++r) grdResult->setTextMatrix(r, kValueCol, v[r + 2].Text());
  SetTechnician(v["RT"].Text());
  txtCaseNum->setText(v["CaseNum"].Text());
}

QString frmResult_NOZAV::RetrievalStatement(const QString& requestNum) const {
  return db::Sql(QStringLiteral("CLINICAL_AREA..sp_PulmoRetrieveResults_NOZAV %1"), requestNum);
}

void frmResult_NOZAV::PlaceEditor() {
  const QModelIndex cell = grdResult->currentIndex();
  const QRect r = grdResult->visualRect(cell);
  // visualRect answers in the viewport's coordinates while setGeometry wants those of the editor's
  // parent. mapTo requires that parent to be an ancestor of the viewport.
  const QPoint at = grdResult->viewport()->mapTo(txtEntryABG->parentWidget(), r.topLeft());
  txtEntryABG->setGeometry(at.x(), at.y(), r.width(), r.height());
}

void frmResult_NOZAV::grdResult_EnterCell() {
  // The index is invalid while no cell is current, as after setCurrentCell(-1, -1).
  if (grdResult->Col() != kValueCol || !grdResult->currentIndex().isValid()) {
    txtEntryABG->hide();
    return;
  }
  PlaceEditor();
  txtEntryABG->show();
  txtEntryABG->setText(Value(grdResult->Row()));
  // With the whole text selected, the first key typed replaces the old value.
  txtEntryABG->selectAll();
  txtEntryABG->setFocus();
}

bool frmResult_NOZAV::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtEntryABG && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      const int row = grdResult->Row();
      grdResult->setTextMatrix(row, kValueCol, txtEntryABG->text());
      // From row 14 this goes to 15, and from 15 back to 1.
      grdResult->setRow(row >= kValues ? 1 : row + 1);
      grdResult_EnterCell();
      // The key is used up here, so neither the editor nor the family's filter acts on it as well.
      return true;
    }
  }
  return results::ResultForm::eventFilter(watched, event);
}

QString frmResult_NOZAV::HeaderInterpretation() const { return txtResult->toPlainText(); }

// '0' every time (the procedure adds or replaces), request and case number, the interpretation,
// the fifteen values, sixteen NULLs, pulmonologist, user.
QString frmResult_NOZAV::ValuesStatement(const QString&, const QString& requestNum, const QString& user) const {
  std::vector<db::SqlValue> args{"0", requestNum, txtCaseNum->text().trimmed(), Backquoted(txtResult->toPlainText())};
  for (int r = 1; r <= kValues; ++r) args.push_back(Value(r));
  // These hold the places between the values and the pulmonologist: 4 leading arguments, 15
  // values, 16 NULLs and 2 closing ones make 37. Dropping one would shift the pulmonologist and
  // the user.
  for (int i = 0; i < 16; ++i) args.push_back(db::Null);
  args.insert(args.end(), {PulmonologistCode(), user});
  return db::Sql(u"Clinical_Area..sp_PulmoSaveEntry_NOZAV %1", db::SqlJoin(args, u","));
}

QString frmResult_NOZAV::PatientText() const {
  return txtLname->text() + QLatin1Char(',') + txtFname->text() + QStringLiteral(" ( ") + txtRequestNum->text() + QStringLiteral("); ");
}

bool frmResult_NOZAV::ButtonCheck() {
  return PulmonologistGiven(QStringLiteral("Pulmonologist is empty!"), ui::vbInformation, QStringLiteral("Message"));
}

QVariantList frmResult_NOZAV::ReportParameters() const {
  return {PatRequestNum, gCompany, gAddress, QStringLiteral("RESPIRATORY CARE SECTION"), QStringLiteral("Arterial Blood Gas Result")};
}

// After Save/Print the result inquiry beneath, when it is open, is redrawn.
void frmResult_NOZAV::Save(bool print) {
  // Nothing is stored when this check refuses.
  if (!SaveMayGo()) return;
  // Save_Result runs first, as the argument, and FinishSave gets its outcome; a false answer
  // leaves the inquiry window alone.
  if (!FinishSave(print, Save_Result())) return;
  if (ui::Form* inquiry = ui::formByName(QStringLiteral("frmResultInq")); inquiry && inquiry->isVisible()) inquiry->update();
}
