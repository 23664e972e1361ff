/*
 * Searches in-patients through one of five stored procedure calls and checks the chosen row before
 * frmRequest opens for it. Search picks the call from the search text and the search-by text,
 * binds the result to the grid and colours the rows whose column 5 reads "Not Okey".
 * cmdProcess_Click reads the same grid cells by position, so a change in the result's column order
 * affects both the colouring and the checks. Its checks run from the cells already in the grid to
 * those that need the admission opened or a further query. The shared connection must exist before
 * a search, or Search throws.
 */
#include "patients/frmListPatient.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/globals.h"
#include "platform/ui/hand_over.h"
#include "patients/clsCashPatientSearch.h"
#include "patients/form_helpers.h"
#include "platform/ui/grid_binding.h"
#include "components/patient.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "platform/db/statement.h"

namespace {

// Used for both the legend swatch and the rows Search paints, so the legend stays true when the
// value changes.
constexpr unsigned kBlockedRow = 0xC0C0FF;
constexpr unsigned kEnterCell = 0xFFC0FF;

const QString kNotFound = QStringLiteral("No Existing Patient Found.");

void log(const char* text) { gLogFile().Update_LogFile(gEmployeeCode, QString::fromLatin1(text)); }

}  // namespace

frmListPatient::frmListPatient() : ui::Form(QStringLiteral("frmListPatient")) {
  setWindowTitle(QStringLiteral("List of Patients"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  top->addWidget(new QLabel(QStringLiteral("Patient Type"), this), 0, 0);
  cboPatientType = new QComboBox(this);
  cboPatientType->setObjectName(QStringLiteral("cboPatientType"));
  top->addWidget(cboPatientType, 1, 0);
  top->addWidget(new QLabel(QStringLiteral("Search By"), this), 0, 1);
  cboSearchBy = new QComboBox(this);
  cboSearchBy->setObjectName(QStringLiteral("cboSearchBy"));
  // Being editable, the box can hold text that is not in its list. Search therefore compares the
  // text itself, and the three captions added in Form_Load must match its literals exactly.
  cboSearchBy->setEditable(true);
  top->addWidget(cboSearchBy, 1, 1);
  top->addWidget(new QLabel(QStringLiteral("Search Text"), this), 0, 2);
  txtTextSearch = new QLineEdit(this);
  txtTextSearch->setObjectName(QStringLiteral("txtTextSearch"));
  top->addWidget(txtTextSearch, 1, 2);
  tlbbtnSearch = new QToolButton(this);
  tlbbtnSearch->setObjectName(QStringLiteral("tlbbtnSearch"));
  tlbbtnSearch->setText(QStringLiteral("Search"));
  tlbbtnSearch->setToolTip(QStringLiteral("Search Patient"));
  top->addWidget(tlbbtnSearch, 1, 3);
  top->setColumnStretch(2, 1);
  layout->addLayout(top);

  auto* cash = new QHBoxLayout;
  const char* cashCaptions[] = {"Cash Patient's Name", "OR Number"};
  for (int i = 0; i < 2; ++i) {
    lblCashPatient[i] = new QLabel(QString::fromLatin1(cashCaptions[i]), this);
    lblCashPatient[i]->setObjectName(QStringLiteral("lblCashPatient_%1").arg(i));
    cash->addWidget(lblCashPatient[i]);
  }
  cash->addStretch(1);
  layout->addLayout(cash);

  mfgrdPatient = new ui::FlexGrid(this);
  mfgrdPatient->setObjectName(QStringLiteral("mfgrdPatient"));
  mfgrdPatient->setFixedCols(0);
  layout->addWidget(mfgrdPatient, 1);

  auto* bottom = new QHBoxLayout;
  auto* legend = new QLabel(QStringLiteral("LEGEND"), this);
  auto* swatch = new QLabel(this);
  swatch->setFixedSize(24, 14);
  swatch->setAutoFillBackground(true);
  QPalette pal = swatch->palette();
  pal.setColor(QPalette::Window, patients::VbColor(kBlockedRow));
  swatch->setPalette(pal);
  bottom->addWidget(legend);
  bottom->addWidget(swatch);
  bottom->addWidget(new QLabel(QStringLiteral("CASH BASIS"), this));
  bottom->addSpacing(16);
  bottom->addWidget(new QLabel(QStringLiteral("Double click the patient's name or click Process button."), this), 1);
  cmdAddCashPatient = new QPushButton(QStringLiteral("&Add Cash Patient"), this);
  cmdAddCashPatient->setObjectName(QStringLiteral("cmdAddCashPatient"));
  cmdProcess = new QPushButton(QStringLiteral("&Process"), this);
  cmdProcess->setObjectName(QStringLiteral("cmdProcess"));
  cmdClose = new QPushButton(QStringLiteral("&Close"), this);
  cmdClose->setObjectName(QStringLiteral("cmdClose"));
  for (QPushButton* b : {cmdAddCashPatient, cmdProcess, cmdClose}) {
    b->setAutoDefault(false);
    bottom->addWidget(b);
  }
  layout->addLayout(bottom);
  resize(900, 520);

  patients::AllUppers(txtTextSearch);
  txtTextSearch->installEventFilter(this);
  ui::connectHandler(tlbbtnSearch, &QToolButton::clicked, this, [this] { Search(false); });
  ui::connectHandler(cboSearchBy, qOverload<int>(&QComboBox::activated), this, [this] { txtTextSearch->setFocus(); });
  ui::connectHandler(mfgrdPatient, &ui::FlexGrid::rowChosen, this, [this](int) { cmdProcess_Click(); });
  ui::connectHandler(cmdProcess, &QPushButton::clicked, this, [this] { cmdProcess_Click(); });
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
}

// Puts every control an opener may have changed back to its starting state. An opener's own
// settings, such as a disabled patient type or a hidden button, must therefore be made after the
// form is loaded, or they are undone here.
void frmListPatient::Form_Load() {
  move(0, 0);
  txtTextSearch->setFocus();
  cboPatientType->setEnabled(true);
  cmdAddCashPatient->setVisible(true);
  cboPatientType->clear();
  cboPatientType->addItems({QStringLiteral("In-Patient"), QStringLiteral("Walk-In")});
  cboSearchBy->clear();
  cboSearchBy->addItems({QStringLiteral("Last Name"), QStringLiteral("Admission No."), QStringLiteral("Hospital No.")});
  cboSearchBy->setCurrentIndex(0);
  txtTextSearch->clear();
  setHeader();
  log("Open List of Patient Form; ");
}

void frmListPatient::setHeader() {
  // Each caption is padded with blanks, which sets the column's first width.
  const QString captions[] = {QStringLiteral("Hosp. No.") + QString(3, QLatin1Char(' ')),
                              QStringLiteral("Adm. No.") + QString(2, QLatin1Char(' ')),
                              QStringLiteral("Patient Name") + QString(36, QLatin1Char(' ')),
                              QStringLiteral("Billed Date") + QString(20, QLatin1Char(' ')),
                              QStringLiteral("Discharge Date") + QString(16, QLatin1Char(' '))};
  mfgrdPatient->setDataSource({}, {});
  mfgrdPatient->setCols(5);
  // One header row and one blank data row, so the grid has a row 1 before the first search.
  mfgrdPatient->setRows(2);
  const QFontMetrics metrics(mfgrdPatient->font());
  for (int c = 0; c < 5; ++c) {
    mfgrdPatient->setTextMatrix(0, c, captions[c]);
    // The text is measured in pixels, 8 pixels are added as margin, and the sum is turned into the
    // twips setColWidth takes. A caption measuring 100 pixels gives 108 * ui::TwipsPerPixel.
    mfgrdPatient->setColWidth(c, (metrics.horizontalAdvance(captions[c]) + 8) * ui::TwipsPerPixel);
  }
}

// Empty text lists without a criterion, whatever the search-by box says, because it is tested
// first. Otherwise the search-by text chooses the procedure, and db::Sql puts the typed text in as
// a quoted value. The new result replaces the grid's rows only when it has at least one record.
void frmListPatient::Search(bool byEnter) {
  if (!gConn) throw db::DbError(QStringLiteral("No user is signed in"));
  gConn->setCursorLocation(db::adUseClient);
  const QString text = txtTextSearch->text();
  const QString mode = cboSearchBy->currentText();
  QString statement;
  if (text.isEmpty()) {
    statement = QStringLiteral("Clinical_Area..sp_pulmoGet_patient 'I'");
  } else if (mode == QLatin1String("Last Name")) {
    // The split is at the first comma: "CRUZ,ANA" searches for "CRUZ" and "ANA", while
    // "CRUZ,ANA,MARIA" gives "CRUZ" and "ANA,MARIA". Without a comma the whole text is the last
    // name.
    const int comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
      statement = db::Sql(QStringLiteral("Clinical_Area..sp_pulmoget_patientbyfirstname 'I',%1,%2"), text.left(comma), text.mid(comma + 1));
    else
      statement = db::Sql(QStringLiteral("Clinical_Area..sp_pulmoget_patientbylastname 'I',%1"), text);
  } else if (mode == QLatin1String("Admission No.")) {
    statement = db::Sql(QStringLiteral("Clinical_Area..sp_pulmoget_patientbyidnum 'I',%1"), text);
  } else if (mode == QLatin1String("Hospital No.")) {
    statement = db::Sql(QStringLiteral("Clinical_Area..sp_pulmoget_patientbyhospnum 'I',%1"), text);
  } else {
    // A search-by text of its own matches none of the three searches.
    txtTextSearch->setFocus();
    return;
  }
  db::Recordset rs = gConn->Execute(statement);
  if (rs.Eof()) {
    // The grid is not touched here, so the rows of the search before stay listed while the search
    // text is emptied for another try.
    ui::MsgBox(kNotFound, ui::vbOKOnly, QStringLiteral("Message"));
    txtTextSearch->clear();
    txtTextSearch->setFocus();
  } else {
    const int rows = ui::BindRecordset(*mfgrdPatient, rs);
    const int widths[] = {1200, 1200, 3000, 2000, 1500, 1500, 2000};
    for (int c = 0; c < 7 && c < mfgrdPatient->Cols(); ++c) mfgrdPatient->setColWidth(c, widths[c]);
    // Data rows start at 1, below the header, so the last one is row number `rows`, and the loop
    // includes it.
    for (int r = 1; r <= rows; ++r)
      if (mfgrdPatient->TextMatrix(r, 5).trimmed() == QLatin1String("Not Okey"))
        patients::PaintRow(*mfgrdPatient, r, patients::VbColor(kBlockedRow));
    mfgrdPatient->viewport()->update();
  }
  rs.Close();
  // Runs after an empty result too, and then marks the current cell among the rows still listed.
  if (byEnter) patients::PaintCell(*mfgrdPatient, mfgrdPatient->Row(), mfgrdPatient->Col(), patients::VbColor(kEnterCell));
}

void frmListPatient::cmdProcess_Click() {
  const int row = mfgrdPatient->Row();
  // A column the grid does not have reads as empty text. Before the first search there are five
  // columns, so column(5) gives "" and the row does not count as blocked.
  auto column = [&](int c) { return c < mfgrdPatient->Cols() ? mfgrdPatient->TextMatrix(row, c) : QString(); };
  const QString title = QStringLiteral("Message");
  if (!column(3).isEmpty()) {
    ui::MsgBox(QStringLiteral("Patient`s account has already been closed.\r\n"
                              "If you have charges to make, pls. notify the billing for further instructions."),
               ui::vbOKOnly, title);
    log("Click Process; ");
    return;
  }
  const bool blocked = column(5).trimmed() == QLatin1String("Not Okey");
  // With this flag set, each "Not Okey" row is refused. Without it, the outcome also depends on
  // gAllowUnrestrictedValidation: when that is off, "Not Okey" refuses; when it is on, "Not Okey"
  // refuses only if column 4 reads "Charge Basis", and a row with other text there goes on. The
  // test of cell (1, 1) skips this check while the list is blank.
  if (gIsAllowChargeCashBasis) {
    if (blocked) {
      ui::MsgBox(QStringLiteral("Patient`s account is under cash basis.\r\n"
                                "If you have charges to make, pls. notify the billing for further instructions."),
                 ui::vbOKOnly, title);
      return;
    }
  } else if (mfgrdPatient->Rows() > 1 && mfgrdPatient->Cols() > 1 && !mfgrdPatient->TextMatrix(1, 1).isEmpty()) {
    const bool tested = !gAllowUnrestrictedValidation || column(4).trimmed() == QLatin1String("Charge Basis");
    if (tested && blocked) {
      ui::MsgBox(QStringLiteral("Patient`s account has been placed under cash basis.\r\n"
                                "Pls. refer to Credit and Collection Dept. for further instructions."),
                 ui::vbOKOnly, title);
      return;
    }
  }
  const QString idNum = column(1).trimmed();
  // A null gAdmission is answered like an admission that does not open. The admission is opened
  // before the clearance query, so that query runs only for a number that was found.
  if (!gAdmission || !gAdmission->OpenAdmission(idNum)) {
    ui::MsgBox(kNotFound, ui::vbOKOnly, title);
    log("Click Process; ");
    return;
  }
  const QString requestForm = QStringLiteral("frmRequest");
  if (Check_PAClearance(idNum)) {
    ui::MsgBox(QStringLiteral("Patient is already cleared in your department. \r\n"
                              "Please refer to Billing department for further instructions"),
               ui::vbOKOnly | ui::vbExclamation, title);
    unsetCursor();
    return;
  }
  // The patient is handed over only now: a refused one leaves an open screen's patient alone.
  patients::ShowWithProperties(requestForm,
                               {{"PatIdNum", idNum},
                                {"CashBasis", false},
                                {"PatientType", QStringLiteral("I")},
                                {"NurseCommnunication", false}},
                               patients::Modal);
  log("Click Process; ");
}

// Looks at the first record for the admission only. No record, or a PAClearDate that is null or
// blank, means not cleared; any other text in it means cleared. Eof is tested first because there
// is no field to read without a record.
bool frmListPatient::Check_PAClearance(const QString& IdNum) {
  db::Recordset rs = CurrentUserConnection().Execute(db::Sql(QStringLiteral("SELECT * FROM STATION..tbNurseDischargeNotice WHERE IdNum = %1"), IdNum.trimmed()));
  return !rs.Eof() && !rs["PAClearDate"].Text().trimmed().isEmpty();
}

void frmListPatient::cmdClose_Click() {
  log("Click Close; ");
  Unload();
}

void frmListPatient::Form_Unload(bool&) { log("Exit List of Patient Form; "); }

// Enter searches and Down moves to the grid, and both keys are consumed so the text box does not
// handle them as well. Search can throw, and Qt does not support an exception leaving an event
// filter, so the call goes through ui::RunHandler. Other keys and other widgets go on to the base
// class.
bool frmListPatient::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtTextSearch && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ui::RunHandler([this] { Search(true); });
      return true;
    }
    if (key == Qt::Key_Down) {
      mfgrdPatient->setFocus();
      return true;
    }
  }
  return ui::Form::eventFilter(watched, event);
}

// frmListCashInPatient opens this form by its name as text, so renaming the class means changing
// that text too.
KAVDELL_REGISTER_FORM(frmListPatient)
