/*
 * Shows and stores the detailed blood-gas result, with the layout of the data chosen by
 * gClientName at each load and save. Two sites keep every value and check box in a column of its
 * own; the others keep the values by position and the check boxes as one string of digits.
 * ShowSiteScreen, ShowStoredValues and ValuesStatement each test the site, so a change to one
 * site's boxes has to be made in all three. Widgets are found by object name, which lets a derived
 * form with its own layout reuse the class.
 */
#include "frmResultVer3.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "core/clsGlobal.h"
#include "core/globals.h"
#include "core/request_posting.h"
#include "components/current_user.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/recordset.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "results/frmResultInq.h"
#include "ui_frmResultVer3.h"
#include "platform/db/statement.h"

// Forms are opened by their registered name, and result_dispatch.cpp spells this one out in kVer3;
// the two have to stay equal.
KAVDELL_REGISTER_FORM(frmResultVer3)

namespace {

// The columns that keep the check boxes at the sites that store them one by one, in box order.
const char* const kCheckColumns[frmResultVer3::kChecks] = {
    "isNormalAcid", "isFullCompensate", "isPartialCompensate", "isUnCompensate", "isMixed",   "isRespiratory",
    "isMetabolic",  "isAllenTest",      "isCombined",          "isAcidosis",     "isAlkalosis", "isAdequate",
    "isMoreAdequate", "isInAdequate",   "isMild",              "isModerate",     "isSevere",  "isVerySevere"};

bool NamedColumnSite() { return gClientName == QLatin1String("VEB") || gClientName == QLatin1String("TROX"); }

// A box's state as the stored digit: 0 clear, 1 ticked, 2 greyed.
QString digit(const QCheckBox* box) {
  // The greyed state needs its own digit: isChecked() is also true for a partially checked box and
  // would store it as ticked.
  switch (box->checkState()) {
    case Qt::Checked: return QStringLiteral("1");
    case Qt::PartiallyChecked: return QStringLiteral("2");
    default: return QStringLiteral("0");
  }
}
void setDigit(QCheckBox* box, int value) {
  // Tristate is on just for a stored 2. Switching it off for 0 and 1 keeps a user's clicks between
  // clear and ticked, even if the box was greyed before.
  box->setTristate(value == 2);
  box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

}  // namespace

// Delegates to the named constructor and then builds its own Designer layout. BindDetailed has to
// follow setupUi, since it looks the widgets up by name.
frmResultVer3::frmResultVer3() : frmResultVer3(QStringLiteral("frmResultVer3")) {
  ui_ = std::make_unique<Ui::frmResultVer3>();
  ui_->setupUi(this);
  BindDetailed();
}

// Leaves ui_ empty for a derived form that brings its own layout, so shared methods must reach
// widgets through the bound members and not through ui_.
frmResultVer3::frmResultVer3(const QString& name) : results::AuditedResultForm(name) {}

void frmResultVer3::BindDetailed() {
  for (int i = 0; i < kEntries; ++i) txtEntry << findChild<QLineEdit*>(QStringLiteral("txtEntry_%1").arg(i));
  for (int i = 0; i < kChecks; ++i) chkABG << findChild<QCheckBox*>(QStringLiteral("chkABG_%1").arg(i));
  txtCaseNum = findChild<QLineEdit*>(QStringLiteral("txtCaseNum"));
  txtResult = findChild<QPlainTextEdit*>(QStringLiteral("txtResult"));
  sstbResultEntry = findChild<QTabWidget*>(QStringLiteral("sstbResultEntry"));
  cmdCancel = findChild<QPushButton*>(QStringLiteral("cmdCancel"));
  cmdListInterpretations = findChild<QPushButton*>(QStringLiteral("cmdListInterpretations"));
  for (int i = 0; i < kEntries - 1; ++i) setTabOrder(txtEntry[i], txtEntry[i + 1]);
  BindAudited();
  ui::connectHandler(cmdCancel, &QPushButton::clicked, this, &frmResultVer3::cmdCancel_Click);
  if (cmdListInterpretations)
    ui::connectHandler(cmdListInterpretations, &QPushButton::clicked, this, &frmResultVer3::OpenInterpretations);
}

frmResultVer3::~frmResultVer3() = default;

QLabel* frmResultVer3::Label5(int index) const { return findChild<QLabel*>(QStringLiteral("Label5_%1").arg(index)); }
QLineEdit* frmResultVer3::txtNormal(int index) const { return findChild<QLineEdit*>(QStringLiteral("txtNormal_%1").arg(index)); }

void frmResultVer3::Form_Load() {
  sstbResultEntry->setCurrentIndex(1);  // every opening starts on "Screen 2"
  results::AuditedResultForm::Form_Load();
  ShowSiteScreen();
}

void frmResultVer3::ClearValues() {
  for (QLineEdit* e : txtEntry) e->clear();
  for (QCheckBox* c : chkABG) setDigit(c, 0);
  txtCaseNum->clear();
  txtResult->clear();
}

void frmResultVer3::ShowSiteScreen() {
  const bool veb = gClientName == QLatin1String("VEB");
  // At VEB the last two value boxes disappear with their labels and ranges, matching the 16 values
  // that site loads and saves. They are shown again for any other site.
  for (QWidget* w : {static_cast<QWidget*>(Label5(17)), static_cast<QWidget*>(txtEntry[16]), static_cast<QWidget*>(txtNormal(1)),
                     static_cast<QWidget*>(Label5(18)), static_cast<QWidget*>(txtEntry[17]), static_cast<QWidget*>(txtNormal(2))})
    w->setVisible(!veb);
  Label5(9)->setText(veb ? QStringLiteral("Comment") : QStringLiteral("Others"));
  // Only the caption changes. Box 7 is still read from isAllenTest at VEB and keeps its place
  // among the saved digits, as box 16 does with isSevere at TROX.
  chkABG[7]->setText(veb ? QStringLiteral("Compensated") : QStringLiteral("Allen's Test"));
  chkABG[16]->setText(gClientName == QLatin1String("TROX") ? QStringLiteral("Inadequate") : QStringLiteral("Severe"));
}

void frmResultVer3::ShowStoredValues(const db::Recordset& v) {
  txtResult->setPlainText(v["Interpretation"].Text());
  if (NamedColumnSite()) {
    // Result0 to Result17 are read at TROX, Result0 to Result15 at VEB. The count has to agree
    // with the one in ValuesStatement.
    const int values = gClientName == QLatin1String("TROX") ? 18 : 16;
    for (int i = 0; i < values; ++i) txtEntry[i]->setText(v[QStringLiteral("Result%1").arg(i)].Text());
    // The column is read as true or false, so a box at these sites loads as ticked or clear, never
    // greyed.
    for (int i = 0; i < kChecks; ++i) setDigit(chkABG[i], v[QLatin1String(kCheckColumns[i])].Value().toBool() ? 1 : 0);
  } else {
    // Columns 0 and 1 are skipped, and a shorter row leaves the remaining boxes as they were
    // cleared. "Interpret" holds the check box digits; "Interpretation" above is the free text.
    for (int i = 0; i < kEntries && i + 2 < v.FieldCount(); ++i) txtEntry[i]->setText(v[i + 2].Text());
    Load_Interpretation(v["Interpret"].Text());
  }
  SetTechnician(v["RT"].Text());
  txtCaseNum->setText(v["CaseNum"].Text());
}

// Missing or unreadable elements leave their boxes clear.
void frmResultVer3::Load_Interpretation(const QString& stored) {
  const QStringList parts = stored.split(QLatin1Char('|'));
  for (int i = 0; i < kChecks; ++i) {
    bool ok = false;
    const int value = i < parts.size() ? parts[i].trimmed().toInt(&ok) : 0;
    // "1|x|2|7|" gives box 0 ticked, box 1 clear, box 2 greyed and box 3 clear, because x is no
    // number and 7 is out of range.
    setDigit(chkABG[i], ok && value >= 0 && value <= 2 ? value : 0);
  }
}

QString frmResultVer3::HeaderInterpretation() const { return txtResult->toPlainText(); }

QString frmResultVer3::ValuesStatement(const QString& mode, const QString& requestNum, const QString& user) const {
  const bool veb = gClientName == QLatin1String("VEB"), trox = gClientName == QLatin1String("TROX");
  // Each value with the separator that follows it: ", " or ",".
  db::SqlText parts;
  // The blank has no meaning to SQL; it affects the statement's text alone. Each value carries the
  // separator after it, so the list always ends in a comma until the user is added.
  auto add = [&parts](const QString& value, bool blank) { parts += db::Sql(blank ? u"%1, " : u"%1,", value); };
  if (!veb && !trox) {
    m_interpretString.clear();
    // Eighteen digits, each followed by "|", in box order. The member keeps the last string built
    // for InterpretString(); the named-column sites do not touch it.
    for (const QCheckBox* c : chkABG) m_interpretString += digit(c) + QLatin1Char('|');
    add(mode, true), add(requestNum, true), add(Backquoted(txtResult->toPlainText()), true);
    for (const QLineEdit* e : txtEntry) add(e->text(), true);
    add(m_interpretString, true), add(Backquoted(txtCaseNum->text()), true), add(PulmonologistCode(), false);
  } else {
    add(mode, mode != QLatin1String("0")), add(requestNum, true), add(Backquoted(txtResult->toPlainText()), true);
    // TROX sends 18 values and 18 digits, 42 arguments in all with the user; VEB sends 16 values
    // and 40 arguments. The other sites send 25, their digits being one argument.
    for (int i = 0; i < (trox ? 18 : 16); ++i) add(txtEntry[i]->text(), false);
    for (const QCheckBox* c : chkABG) add(digit(c), false);
    add(Backquoted(txtCaseNum->text()), true), add(PulmonologistCode(), false);
  }
  // No separator stands between %1 and %2, because the list already ends in the comma after the
  // pulmonologist.
  return db::Sql(QStringLiteral("Clinical_Area..sp_PulmoSaveEntry %1%2"), parts, user);
}

// A box of blanks is not empty here.
bool frmResultVer3::ButtonCheck() {
  // A box of blanks passes here and also passes the test for typed names, which skips an empty
  // trimmed text. SaveMayGo then drops the held code if a name had been shown.
  return PulmonologistGiven(QStringLiteral("Pulmonologist is empty!"), ui::vbInformation, QStringLiteral("Message"), false);
}

QVariantList frmResultVer3::ReportParameters() const {
  // The order matters: the report receives these by position. The last text is separate from
  // ReportTitle(), which goes to Show_Report.
  return {PatRequestNum, gCompany, gAddress, QStringLiteral("RESPIRATORY CARE SECTION"), QStringLiteral("Arterial Blood Gas Result")};
}

bool frmResultVer3::EnterMovesOn(QWidget* box) const { return txtEntry.contains(qobject_cast<QLineEdit*>(box)); }

void frmResultVer3::AfterPrint() {
  Unload();
  ui::form<frmResultInq>().Refresh();
}
