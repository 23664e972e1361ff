/*
 * Fills, shows and saves the values of one blood gas result by overriding steps of the base form.
 * The boxes take either the stored row or, for a new entry, the server's time in both pickers. For
 * a save, RecordingUser settles the user, ValuesStatement builds the procedure call from the boxes
 * and AfterValues adds the pulmonologist. The nine value boxes are handled by index, so txtResult,
 * kColumns and the positions in ValuesStatement have to keep one order.
 */
#include "frmABGResult.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "core/globals.h"
#include "core/request_posting.h"
#include "core/validation_globals.h"
#include "components/current_user.h"
#include "platform/db/connection.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/db/recordset.h"
#include "platform/ui/handler.h"
#include "ui_frmABGResult.h"
#include "platform/db/statement.h"

KAVDELL_REGISTER_FORM(frmABGResult)

namespace {
// The pickers' empty state: a value before this reads as no time at all.
const QDateTime kNoTime = db::WallClock(QDate(1900, 1, 1));

// The bound itself counts as empty too: a picker at midnight of 1 January 1900 gives an empty
// text, one standing a minute later gives a time.
QString pickerText(const QDateTimeEdit* picker) {
  return picker->dateTime() <= kNoTime ? QString() : db::UsDateTimeText(picker->dateTime());
}
void setPicker(QDateTimeEdit* picker, const QVariant& value) {
  // A null or unreadable value becomes an invalid QDateTime and so the empty state, which
  // pickerText turns back into an empty text on save.
  const QDateTime at = value.toDateTime();
  picker->setDateTime(at.isValid() ? at : kNoTime);
}
}  // namespace

frmABGResult::frmABGResult() : results::ResultForm(QStringLiteral("frmABGResult")), ui_(std::make_unique<Ui::frmABGResult>()) {
  ui_->setupUi(this);
  // From here on the index stands for the box: txtResult_4 becomes txtResult[4], which kColumns
  // pairs with Result7.
  for (int i = 0; i < kValues; ++i) txtResult << findChild<QLineEdit*>(QStringLiteral("txtResult_%1").arg(i));
  txtSample = ui_->txtSample, txtAccession = ui_->txtAccession, txtSampleType = ui_->txtSampleType, txtTemp = ui_->txtTemp;
  txtResult19 = ui_->txtResult19, txtUserName = ui_->txtUserName;
  txtTimeAnalysis = ui_->txtTimeAnalysis, txtTimeDrawn = ui_->txtTimeDrawn;
  txtInterpretation = ui_->txtInterpretation;
  sstbResultEntry = ui_->sstbResultEntry;
  cmdClose = ui_->cmdClose;
  // Qt shows the special text while a picker stands at its minimum, so with kNoTime as the minimum
  // an empty time appears blank instead of as a date in 1900.
  for (QDateTimeEdit* p : {txtTimeAnalysis, txtTimeDrawn}) {
    p->setTimeSpec(Qt::UTC);
    p->setMinimumDateTime(kNoTime);
    p->setSpecialValueText(QStringLiteral(" "));
  }
  // The panel's tab order starts with the measured values.
  setTabOrder(txtResult[0], txtResult[1]);
  setTabOrder(txtResult[1], txtResult[2]);
  setTabOrder(txtResult[2], txtResult[3]);
  BindContract();
  ui::connectHandler(cmdSave, &QPushButton::clicked, this, &frmABGResult::cmdSave_Click);
  ui::connectHandler(cmdPrint, &QPushButton::clicked, this, &frmABGResult::cmdPrint_Click);
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, [this] { Unload(); });
}

frmABGResult::~frmABGResult() = default;

void frmABGResult::OnLoad() {
  sstbResultEntry->setCurrentIndex(0);
  txtUserName->setText(gCurrentUser ? gCurrentUser->employeename() : QString());
}

void frmABGResult::ClearValues() {
  for (QLineEdit* e : txtResult) e->clear();
  for (QLineEdit* e : {txtSample, txtAccession, txtSampleType, txtTemp, txtResult19}) e->clear();
  setPicker(txtTimeAnalysis, QVariant());
  setPicker(txtTimeDrawn, QVariant());
  txtInterpretation->clear();
}

// Which stored column each value box reads: Result1 ... Result11 by the box's place.
static const char* const kColumns[frmABGResult::kValues] = {"Result1", "Result2", "Result3", "Result4", "Result7",
                                                          "Result8", "Result9", "Result10", "Result11"};

void frmABGResult::ShowStoredValues(const db::Recordset& v) {
  txtSample->setText(v["SampleNum"].Text());
  txtAccession->setText(v["AccessionNum"].Text());
  setPicker(txtTimeAnalysis, v["TimeAnalysis"].Value());
  setPicker(txtTimeDrawn, v["TimeDrawn"].Value());
  txtSampleType->setText(v["SampleType"].Text());
  txtTemp->setText(v["Temperature"].Text());
  // Box and column are paired by index alone; reordering either list would show a value in the
  // wrong box.
  for (int i = 0; i < kValues; ++i) txtResult[i]->setText(v[QLatin1String(kColumns[i])].Text());
  txtInterpretation->setPlainText(v["Interpretation"].Text());
  txtResult19->setText(v["Result19"].Text());
}

void frmABGResult::ShowEntryDefaults(const QDateTime& serverTime) {
  setPicker(txtTimeAnalysis, serverTime);
  setPicker(txtTimeDrawn, serverTime);
}

QString frmABGResult::ValuesStatement(const QString&, const QString& requestNum, const QString&) const {
  // Positions 3 to 28 of the values procedure; the boxes fill their own, the rest stay empty.
  QStringList args(26);
  args[0] = txtSample->text(), args[1] = txtAccession->text();
  args[2] = pickerText(txtTimeAnalysis), args[3] = pickerText(txtTimeDrawn);
  args[4] = txtSampleType->text(), args[5] = txtTemp->text();
  // Position p lands in args[p - 3], as positions 1 and 2 are the literal and the request number.
  // Box 4 has position 15 and fills args[12]; in kColumns it is Result7, and for each of the nine
  // boxes ResultN goes to position N + 8. Positions 13, 14 and 20 to 26 have no box here and stay
  // empty.
  const int positions[kValues] = {9, 10, 11, 12, 15, 16, 17, 18, 19};
  for (int i = 0; i < kValues; ++i) args[positions[i] - 3] = txtResult[i]->text();
  // These two fill args[24] and args[25], the end of the list; a position beyond 28 would need a
  // longer one.
  args[27 - 3] = txtInterpretation->toPlainText();
  args[28 - 3] = txtResult19->text();
  return db::Sql(u"Clinical_Area..sp_PulmoSaveEntry %1,%2,%3", "1", requestNum, db::SqlList(args));
}

// The picked pulmonologist is kept with the result, beside the two save procedures' arguments;
// a box that names nobody from the list keeps none.
void frmABGResult::AfterValues(db::Connection& conn, const QString& requestNum) {
  // The result row has to be there already: an UPDATE that matches no row changes nothing and
  // raises no error.
  conn.Execute(db::Sql(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoResult SET Pulmonologist = %1 WHERE RequestNum = %2"),
        db::TextOrNull(PulmonologistCode()), requestNum));
}

std::optional<QString> frmABGResult::RecordingUser() {
  const std::optional<QString> user = posting::ProcessedBy();
  // The name is replaced only when a user came back, so a refused save leaves the last one
  // standing. With validation on it is the validated name, otherwise the signed-in user's, or
  // empty when nobody is signed in. ReportParameters prints it in capitals.
  if (user) m_userName = gIsAllowValidate ? gValidatedUserName : (gCurrentUser ? gCurrentUser->employeename() : QString());
  return user;
}

QVariantList frmABGResult::ReportParameters() const { return {PatRequestNum, gCompany, gAddress, m_userName.toUpper()}; }

QWidget* frmABGResult::InterpretationBox() const { return txtInterpretation; }

bool frmABGResult::EnterMovesOn(QWidget* box) const {
  // The cast gives null for a widget that is not a line edit, such as the interpretation. The list
  // holds no null once all nine boxes were found, so that widget does not match.
  return box == txtSampleType || txtResult.contains(qobject_cast<QLineEdit*>(box));
}
