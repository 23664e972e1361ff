/*
 * Serves the arterial and venous blood gas result forms from one class, told apart by the venous
 * setting, which picks the layout and the report files. Every button goes through SaveTab, which
 * checks, saves, then hands over to FinishSave. The first tab saves through the base's Save_Result
 * and ValuesStatement. The second tab runs its own transaction, which only updates a result
 * already stored, so the values must be saved first. The ticks travel as one bar-separated string
 * that InterpretList writes and Load_Interpretation reads.
 */
#include "site_results/frmABGResult_VUQ.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <iterator>

#include "core/globals.h"
#include "core/request_posting.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/recordset.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmABGResult_VUQ.h"
#include "ui_frmVBG_VUQ.h"
#include "platform/db/statement.h"

KAVDELL_REGISTER_FORM(frmABGResult_VUQ)
KAVDELL_REGISTER_FORM(frmVBG_VUQ)

namespace {
// Same layout as InterpretList writes, one digit and a bar for each box; three boxes would give
// "0|0|0|".
const QString kNoTicks = QStringLiteral("0|").repeated(frmABGResult_VUQ::kChecks);
}  // namespace

frmABGResult_VUQ::frmABGResult_VUQ() : frmABGResult_VUQ(Setting{"frmABGResult_VUQ", false}) {}

frmVBG_VUQ::frmVBG_VUQ() : frmABGResult_VUQ(Setting{"frmVBG_VUQ", true}) {}

// Both public constructors end here. The layout must be built before the look-ups by name, since
// findChild returns null for a control that does not exist yet, and the tab order and handlers
// below use the pointers without a test.
frmABGResult_VUQ::frmABGResult_VUQ(const Setting& setting) : site_results::SecondGenerationForm(QLatin1String(setting.name)), m_setting(setting) {
  if (setting.venous) {
    // The temporary layout object can go at once: the widgets it creates belong to the form and
    // are found again by name below.
    Ui::frmVBG_VUQ().setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  } else {
    Ui::frmABGResult_VUQ().setupUi(this);
    setFixedSize(size());
  }
  for (int i = 0; i < kEntries; ++i) txtEntry << findChild<QLineEdit*>(QStringLiteral("txtEntry_%1").arg(i));
  for (int i = 0; i < kChecks; ++i) chkABG << findChild<QCheckBox*>(QStringLiteral("chkABG_%1").arg(i));
  txtPatName = findChild<QLineEdit*>(QStringLiteral("txtPatName"));
  txtCaseNum = findChild<QLineEdit*>(QStringLiteral("txtCaseNum"));
  txtResult = findChild<QPlainTextEdit*>(QStringLiteral("txtResult"));
  sstbResultEntry = findChild<QTabWidget*>(QStringLiteral("sstbResultEntry"));
  cmdSave2 = findChild<QPushButton*>(QStringLiteral("cmdSave2"));
  cmdPrint2 = findChild<QPushButton*>(QStringLiteral("cmdPrint2"));
  // Enter walks the value boxes down the first tab as they stand.
  const int order[] = {6, 7, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 8};
  // Links neighbours in pairs, 6 to 7, 7 to 10 and so on up to 5 to 8. Boxes 9, 16 and 17 are not
  // in the chain.
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(txtEntry[order[i]], txtEntry[order[i + 1]]);
  BindSecondGeneration();
  // cmdSave and cmdPrint are not looked up in this constructor, so binding has to come before
  // these connections.
  ui::connectHandler(cmdSave, &QPushButton::clicked, this, [this] { SaveTab(Tab::Values, false); });
  ui::connectHandler(cmdPrint, &QPushButton::clicked, this, [this] { SaveTab(Tab::Values, true); });
  ui::connectHandler(cmdSave2, &QPushButton::clicked, this, [this] { SaveTab(Tab::Interpretation, false); });
  ui::connectHandler(cmdPrint2, &QPushButton::clicked, this, [this] { SaveTab(Tab::Interpretation, true); });
}

frmABGResult_VUQ::~frmABGResult_VUQ() = default;

void frmABGResult_VUQ::Form_Load() {
  sstbResultEntry->setCurrentIndex(0);
  SecondGenerationForm::Form_Load();
  // The name is built after the base's load because ClearValues empties txtPatName and the header
  // boxes are filled by then. DOE, JANE and A give "DOE,JANE A"; three empty parts give an empty
  // box instead of a lone comma.
  const QString last = txtLname->text(), first = txtFname->text(), middle = txtMname->text();
  txtPatName->setText(last.isEmpty() && first.isEmpty() && middle.isEmpty() ? QString()
                                                                             : last + QLatin1Char(',') + first + QLatin1Char(' ') + middle);
}

void frmABGResult_VUQ::ClearValues() {
  for (QLineEdit* e : txtEntry) e->clear();
  for (QCheckBox* c : chkABG) c->setChecked(false);
  txtCaseNum->clear();
  txtResult->clear();
  txtPatName->clear();
}

void frmABGResult_VUQ::ShowStoredValues(const db::Recordset& v) {
  txtResult->setPlainText(v["Interpretation"].Text());
  // The values are read by position: column 2 fills txtEntry_0, column 3 txtEntry_1. The retrieval
  // must keep that column order; a shorter row leaves the remaining boxes as they were.
  for (int i = 0; i < kEntries && i + 2 < v.FieldCount(); ++i) txtEntry[i]->setText(v[i + 2].Text());
  SetTechnician(v["RT"].Text());
  txtCaseNum->setText(v["CaseNum"].Text());
  Load_Interpretation(v["Interpret"].Text());
}

// An empty list is every box clear; a missing or unreadable field leaves its box clear.
void frmABGResult_VUQ::Load_Interpretation(const QString& stored) {
  const QStringList parts = (stored.isEmpty() ? kNoTicks : stored).split(QLatin1Char('|'));
  // "1|0|1|" splits into "1", "0", "1" and an empty last part, ticking boxes 0 and 2. Any nonzero
  // number ticks, and text that is not a number counts as 0.
  for (int i = 0; i < kChecks; ++i) chkABG[i]->setChecked(i < parts.size() && parts[i].trimmed().toInt() != 0);
}

QString frmABGResult_VUQ::InterpretList() const {
  QString list;
  for (const QCheckBox* c : chkABG) list += (c->isChecked() ? QStringLiteral("1") : QStringLiteral("0")) + QLatin1Char('|');
  return list;
}

// Mode, request number, remarks, the eighteen values, case number, pulmonologist, user.
QString frmABGResult_VUQ::ValuesStatement(const QString& mode, const QString& requestNum, const QString& user) const {
  // The order is the procedure's argument order. The ticks are not among the values; only
  // Save_Interpretation stores them.
  QStringList values{mode, requestNum, Backquoted(txtResult->toPlainText())};
  for (const QLineEdit* e : txtEntry) values << e->text();
  values << Backquoted(txtCaseNum->text()) << PulmonologistCode() << user;
  // With eighteen entries the list holds 24 values, so the tight position is 22, the
  // pulmonologist, and the user follows it after a comma without a space.
  return db::Sql(u"Clinical_Area..sp_PulmoSaveEntry %1", ArgumentList(values, {int(values.size()) - 2}));
}

QString frmABGResult_VUQ::PatientText() const {
  return txtPatName->text() + QStringLiteral(" ( ") + txtRequestNum->text() + QStringLiteral("); ");
}

// Updates the ticks, the remarks and the second user of a stored result. It returns true only
// after the commit; without a recording user it stops before a transaction begins.
bool frmABGResult_VUQ::Save_Interpretation() {
  m_isSaved = false;
  const std::optional<QString> user = RecordingUser();
  if (!user) return false;
  const QString requestNum = txtRequestNum->text().trimmed();
  db::Connection& conn = *gConn;
  conn.BeginTrans();
  try {
    db::Recordset stored = conn.Execute(db::Sql(QStringLiteral("CLINICAL_AREA..sp_pulmosearchresult %1"), requestNum));
    const bool exists = stored.IsOpen() && !stored.Eof();
    // The recordset is closed before the same connection runs the update.
    stored.Close();
    if (!exists || requestNum.isEmpty()) {
      conn.RollbackTrans();
      ui::MsgBox(QStringLiteral("The result values must be saved first: save them on the first tab, then tick the interpretation."),
                 ui::vbExclamation, QStringLiteral("Message"));
      return false;
    }
    conn.Execute(db::Sql(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoResult SET Interpret = %1, interpretation = %2 ,Rt2 = %3 WHERE Requestnum = %4"), InterpretList(), Backquoted(txtResult->toPlainText()), *user, requestNum));
    // An update that matched no row raises no error by itself, so it is thrown here to reach the
    // rollback below instead of reporting success.
    if (conn.RecordsAffected() < 1) throw db::DbError(QStringLiteral("the stored result of request %1 was not changed").arg(requestNum));
    // Runs before the commit, so an exception from the audit also undoes the update.
    AuditSave(*user);
    conn.CommitTrans();
  } catch (const std::exception& e) {
    conn.RollbackTrans();
    posting::TellSaveFailure(QStringLiteral("Data Not Successfully Saved! "), QString::fromUtf8(e.what()), e,
                             QStringLiteral("the interpretation of request ") + requestNum, ui::vbCritical, QStringLiteral("Message"));
    return false;
  }
  ui::MsgBox(QStringLiteral("Data Successfully Saved!"), ui::vbOKOnly | ui::vbInformation, QStringLiteral("Message"));
  m_isSaved = true;
  return true;
}

// Compares the pulmonologist stored with the result to the one the box shows, and refuses when
// they differ. The left join keeps the result's row even when its code has no doctor entry.
bool frmABGResult_VUQ::InterpretationMayGo() {
  db::Recordset rs = gConn->Execute(db::Sql(
      QStringLiteral("SELECT isnull(R.Pulmonologist, '') AS Pulmonologist, "
                     "D.LastName + ', ' + D.FirstName + ' ' + isnull(D.MiddleName, '') AS Name FROM CLINICAL_AREA..tbPulmoResult R "
                     "LEFT JOIN BUILD_FILE..tbCoDoctor D ON D.DoctorID = R.Pulmonologist WHERE R.RequestNum = %1"),
      txtRequestNum->text().trimmed()));
  // Without a stored result the save itself says what to do.
  if (!rs.IsOpen() || rs.Eof()) return true;
  const QString stored = rs["Pulmonologist"].Text().trimmed(), name = rs["Name"].Text().trimmed();
  rs.Close();
  if (ShowsPulmonologist(stored)) return true;
  // The message names the stored doctor, falls back to the bare code when no name was found, and
  // says "none" when no code is stored.
  const QString named = stored.isEmpty() ? QStringLiteral("none") : name.isEmpty() ? stored : name;
  PointAtPulmonologist(QStringLiteral("Nothing was saved: the interpretation does not change the pulmonologist, and this result holds "
                                      "another than the box shows (%1). Save the first tab's entries to store the one shown, or pick "
                                      "the stored one back with the ... button.")
                           .arg(named),
                       ui::vbExclamation, QStringLiteral("Message"));
  return false;
}

// Only the values carry the pulmonologist; the interpretation's save leaves it as stored.
void frmABGResult_VUQ::SaveTab(Tab tab, bool print) {
  if (!(tab == Tab::Values ? SaveMayGo() : InterpretationMayGo())) return;
  const bool saved = tab == Tab::Values ? Save_Result() : Save_Interpretation();
  // ReportFile reads m_printing to choose between the two reports, so it must be set before
  // FinishSave.
  m_printing = tab;
  FinishSave(print, saved);
}

QString frmABGResult_VUQ::ReportFile() const {
  const QString base = m_setting.venous ? QStringLiteral("VBGResult") : QStringLiteral("ABGResult");
  return base + (m_printing == Tab::Interpretation ? QStringLiteral("_Interpretation.RPT") : QStringLiteral(".RPT"));
}

QVariantList frmABGResult_VUQ::ReportParameters() const {
  return {PatRequestNum, gCompany, gAddress, QStringLiteral("RESPIRATORY CARE SECTION"), QStringLiteral("Arterial Blood Gas Result")};
}

// The cast gives null for a box that is not a line edit, which the list does not contain, so Enter
// keeps its usual effect in the remarks.
bool frmABGResult_VUQ::EnterMovesOn(QWidget* box) const { return txtEntry.contains(qobject_cast<QLineEdit*>(box)); }
