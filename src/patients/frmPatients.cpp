/*
 * Collects one walk-in patient, registers that patient and opens the request form with the new
 * number. Form_Load resets the fields, and the two look-ups fill m_civilCode and m_townCode beside
 * the text the user sees. Those codes, not the visible text, go into the entry that cmdSave_Click
 * hands to walkin::Register. The event filter starts a look-up or the age calculation when the
 * user leaves a box, so the codes are normally in place before Save. m_changed decides whether
 * closing asks for confirmation.
 */
#include "patients/frmPatients.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/globals.h"
#include "core/modMain_lookups.h"
#include "patients/clsCashPatientSearch.h"
#include "patients/form_helpers.h"
#include "patients/walk_in_registration.h"
#include "platform/components/code_search.h"
#include "platform/ui/handler.h"
#include "platform/ui/input.h"
#include "platform/ui/msgbox.h"

namespace {

// What displayText() gives for an untouched birth date. It has to match the input mask set in the
// constructor, both the slashes and the "_" blank, or birthDateText would take an empty date for a
// typed one.
const QString kEmptyDate = QStringLiteral("__/__/____");

// The text is read as Latin-1, so a caller's literal must stay within that character set.
void log(const char* text) { gLogFile().Update_LogFile(gEmployeeCode, QString::fromLatin1(text)); }

QLineEdit* box(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

// Auto-default is off because in a dialog the Enter key would otherwise press the button, while
// here Enter is meant to move between fields.
QPushButton* lookupButton(QWidget* parent, const char* name) {
  auto* button = new QPushButton(QStringLiteral("..."), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  button->setMaximumWidth(32);
  return button;
}

}  // namespace

// Builds the widgets and wires them; starting values come later from Form_Load. The parent passed
// to each widget makes Qt delete it with the form, so the stored pointers need no cleanup.
frmPatients::frmPatients() : ui::Form(QStringLiteral("frmPatients")) {
  setWindowTitle(QStringLiteral("Walk-In Patients"));
  auto* grid = new QGridLayout(this);
  txtLastName = box(this, "txtLastName");
  txtFirstName = box(this, "txtFirstName");
  txtMiddleName = box(this, "txtMiddleName");
  cboSex = new QComboBox(this);
  cboSex->setObjectName(QStringLiteral("cboSex"));
  txtCivilStatus = box(this, "txtCivilStatus");
  cmdCivilStatus = lookupButton(this, "cmdCivilStatus");
  mskBdate = box(this, "mskBdate");
  mskBdate->setInputMask(QStringLiteral("99/99/9999;_"));
  txtAge = box(this, "txtAge");
  txtHouse = box(this, "txtHouse");
  txtBarangay = box(this, "txtBarangay");
  txtTown = box(this, "txtTown");
  cmdTown = lookupButton(this, "cmdTown");

  int row = 0;
  // Captures row by reference and steps it after each line of the form. The ten calls below use
  // rows 0 to 9 and leave row at 10, which is where the buttons are placed.
  auto addRow = [&](const char* caption, QWidget* field, QWidget* button = nullptr) {
    grid->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
    grid->addWidget(field, row, 1);
    if (button) grid->addWidget(button, row, 2);
    ++row;
  };
  addRow("Last Name", txtLastName);
  addRow("First Name", txtFirstName);
  addRow("Middle Name", txtMiddleName);
  addRow("Sex", cboSex);
  addRow("Civil Status", txtCivilStatus, cmdCivilStatus);
  addRow("Birth Date", mskBdate);
  addRow("Age", txtAge);
  addRow("St./House No.", txtHouse);
  addRow("Barangay", txtBarangay);
  addRow("Town/Province", txtTown, cmdTown);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cmdSave = new QPushButton(QStringLiteral("&Save"), this);
  cmdSave->setObjectName(QStringLiteral("cmdSave"));
  cmdIgnore = new QPushButton(QStringLiteral("&Ignore"), this);
  cmdIgnore->setObjectName(QStringLiteral("cmdIgnore"));
  cmdExit = new QPushButton(QStringLiteral("&Exit"), this);
  cmdExit->setObjectName(QStringLiteral("cmdExit"));
  for (QPushButton* b : {cmdSave, cmdIgnore, cmdExit}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  grid->addLayout(buttons, row, 0, 1, 3);
  grid->setColumnStretch(1, 1);

  ui::EnterMovesFocus(this);
  // The list type is spelled out because line edits and a combo box share no type that the
  // compiler could deduce.
  for (QWidget* w : std::initializer_list<QWidget*>{txtLastName, txtFirstName, txtMiddleName, cboSex, txtCivilStatus, mskBdate,
                                                   txtAge, txtHouse, txtBarangay, txtTown})
    patients::AllUppers(w);
  for (QLineEdit* watched : {txtLastName, txtFirstName, txtMiddleName, txtCivilStatus, txtAge, txtHouse, txtBarangay, txtTown})
    ui::connectHandler(watched, &QLineEdit::textChanged, this, [this](const QString& text) { changed(!text.isEmpty()); });
  ui::connectHandler(cboSex, &QComboBox::currentTextChanged, this, [this](const QString& text) { changed(!text.isEmpty()); });
  // textEdited fires for the user's typing but not for setText or clear. The text a look-up writes
  // back therefore does not count as typed and cannot start another look-up when the box is left.
  ui::connectHandler(txtCivilStatus, &QLineEdit::textEdited, this, [this] { m_civilTyped = true; });
  ui::connectHandler(txtTown, &QLineEdit::textEdited, this, [this] { m_townTyped = true; });
  // These three boxes do something when the user leaves them; eventFilter sees their FocusOut
  // events.
  for (QWidget* w : {static_cast<QWidget*>(txtCivilStatus), static_cast<QWidget*>(txtTown), static_cast<QWidget*>(mskBdate)})
    w->installEventFilter(this);
  ui::connectHandler(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
  ui::connectHandler(cmdIgnore, &QPushButton::clicked, this, [this] { cmdIgnore_Click(); });
  ui::connectHandler(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
  ui::connectHandler(cmdCivilStatus, &QPushButton::clicked, this, [this] { cmdCivilStatus_Click(); });
  ui::connectHandler(cmdTown, &QPushButton::clicked, this, [this] { cmdTown_Click(); });
}

// Sets the Save button and the flag behind the exit question together. Form_Load afterwards
// enables the button by itself, so the two can differ on a fresh form.
void frmPatients::changed(bool on) {
  cmdSave->setEnabled(on);
  m_changed = on;
}

void frmPatients::Form_Load() {
  move(0, 0);
  for (QLineEdit* e : {txtLastName, txtFirstName, txtMiddleName, txtCivilStatus, mskBdate, txtAge, txtHouse, txtBarangay, txtTown})
    e->clear();
  cboSex->clear();
  cboSex->addItems({QStringLiteral("MALE"), QStringLiteral("FEMALE")});
  cboSex->setCurrentIndex(0);
  m_civilCode.clear();
  m_townCode.clear();
  m_civilTyped = m_townTyped = false;
  // Has to follow the filling of the fields: adding the sex list selects MALE, and that signal
  // calls changed(true). Done earlier, an untouched form would ask for confirmation on closing.
  changed(false);
  // changed(false) has just switched Save off. It is available from the start, and cmdSave_Click
  // checks for missing names itself.
  cmdSave->setEnabled(true);
  log("Open Walk-In Patient Form; ");
}

// Gives "" only for a date with nothing typed. A half-typed one such as "12/__/____" comes back
// with its underscores, so callers must be ready for a text that is not a date.
QString frmPatients::birthDateText() const {
  return mskBdate->displayText() == kEmptyDate ? QString() : mskBdate->displayText();
}

// With no birth date the age is left alone, so an age typed by hand survives.
void frmPatients::mskBdate_Validate() {
  if (birthDateText().isEmpty()) return;
  txtAge->setText(QString::number(modMain::Get_Age(birthDateText())));
}

// Runs from the button and from leaving the box after typing. When the search returns false,
// neither the text nor the code is touched.
void frmPatients::cmdCivilStatus_Click() {
  if (!gCodeSearch) throw db::DbError(QStringLiteral("The code search is not available"));
  if (gCodeSearch->SearchListing(txtCivilStatus->text(), clsCodeSearch::kCivilStatusListing)) {
    txtCivilStatus->setText(gCodeSearch->CivilStatusRecord.CivilStatus);
    m_civilCode = gCodeSearch->CivilStatusRecord.ResultCode;
  }
  // Cleared whatever the search returned, so leaving the box again without typing does not reopen
  // the search.
  m_civilTyped = false;
}

void frmPatients::cmdTown_Click() {
  if (!gCodeSearch) throw db::DbError(QStringLiteral("The code search is not available"));
  if (gCodeSearch->SearchListing(txtTown->text(), clsCodeSearch::kAddressListing)) {
    const clsAddressRecord& town = gCodeSearch->AddressRecord;
    // For town "A", province "B" and code "12" the box shows "A, B - 12". The code is also stored
    // by itself, since the entry needs it without the rest.
    txtTown->setText(town.Town + QStringLiteral(", ") + town.Province + QStringLiteral(" - ") + town.ResultCode);
    m_townCode = town.ResultCode;
  }
  m_townTyped = false;
}

// Checks the names first, then birth date and age, and only then builds the entry and touches the
// database. A failed check returns with the form still filled.
void frmPatients::cmdSave_Click() {
  if (!walkin::HasNames(txtLastName->text(), txtFirstName->text())) {
    (txtLastName->text().trimmed().isEmpty() ? txtLastName : txtFirstName)->setFocus();
    return;
  }
  if (!walkin::BirthAndAgeAccepted(birthDateText(), mskBdate, txtAge)) return;
  // A snapshot of the fields, used for registering and for the failure text. The sex is reduced to
  // one letter: "MALE" gives "M" and anything else "F".
  const walkin::Entry entry{txtLastName->text(), txtFirstName->text(), txtMiddleName->text(),
                            txtHouse->text(),    txtBarangay->text(),  m_townCode,
                            cboSex->currentText() == QLatin1String("MALE") ? QStringLiteral("M") : QStringLiteral("F"),
                            birthDateText(),     m_civilCode,          txtAge->text()};
  if (!gConn) throw db::DbError(QStringLiteral("No user is signed in"));
  QString hospNum, drawn;
  // Qt stacks override cursors, so this needs exactly one restore on each way out. In the catch
  // block it comes before the message, or the user would answer it under a wait cursor.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    // drawn goes in by address, so a number put there before a failure can still reach
    // TellFailure.
    hospNum = walkin::Register(*gConn, entry,
                               {QStringLiteral("SELECT * FROM patient_data..tbLastWalkInNum"),
                                QStringLiteral("SELECT * FROM patient_data..tbCashPatient WHERE hospnum=%1"),
                                QStringLiteral("radiology..sp_nucaddcashpatient")}, &drawn);
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    walkin::TellFailure(e, walkin::RegistrationText(entry), ui::vbOKOnly, drawn);
    return;
  }
  QApplication::restoreOverrideCursor();
  // The entry is stored, so closing the form now asks nothing unless a field changes again.
  m_changed = false;
  log("Click Save; ");
  // Properties are passed by name as strings, so the compiler does not check them. Their spelling
  // has to agree with the receiving form.
  patients::ShowWithProperties(QStringLiteral("frmOutRequest"),
                               {{"IdNumber", hospNum},
                                {"CashOrNum", PatOrNum},
                                {"CashPrice", PatAmount.toDouble()},
                                {"CashBasis", true},
                                {"NurseCommnunication", false}},
                               patients::Modeless);
}

void frmPatients::cmdIgnore_Click() {
  for (QLineEdit* e : {txtLastName, txtFirstName, txtMiddleName, mskBdate, txtAge, txtHouse, txtBarangay, txtTown, txtCivilStatus})
    e->clear();
  // Index 0 is MALE, the same default as in Form_Load.
  cboSex->setCurrentIndex(0);
  log("Click Ignore; ");
}

void frmPatients::cmdExit_Click() {
  log("Click Exit; ");
  Unload();
}

// Setting cancel keeps the form open. An unchanged or just saved form returns at once, without the
// question.
void frmPatients::Form_Unload(bool& cancel) {
  if (!m_changed) return;
  if (ui::MsgBox(QStringLiteral("Are you sure you want to exit?"), ui::vbYesNo | ui::vbQuestion, QStringLiteral("Message")) == ui::vbNo)
    cancel = true;
  log("Exit Walk-In Patient Form; ");
}

// Treats a FocusOut as validation when focus moves to another field of this form. After typing a
// civil status, Tab opens the look-up with that text, while a click on Exit or Ignore does not, so
// the user can abandon the entry undisturbed.
bool frmPatients::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Qt has already switched the focus when it delivers FocusOut, so this is the widget being
    // entered. It is null when focus leaves the application.
    QWidget* next = QApplication::focusWidget();
    // An opening popup or a switch to another window does not count as leaving the field. The
    // isAncestorOf test also rules out widgets in other windows, such as those of a search window.
    const bool validates = reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && next && isAncestorOf(next) &&
                           next != cmdIgnore && next != cmdExit;
    if (validates) {
      if (watched == mskBdate) mskBdate_Validate();
      // The click methods can throw, and Qt does not support exceptions leaving an event handler,
      // hence the RunHandler wrapper.
      if (watched == txtCivilStatus && m_civilTyped) ui::RunHandler([this] { cmdCivilStatus_Click(); });
      if (watched == txtTown && m_townTyped) ui::RunHandler([this] { cmdTown_Click(); });
    }
  }
  // The event is passed on in every case; swallowing it would keep the line edit from learning
  // that it lost the focus.
  return ui::Form::eventFilter(watched, event);
}

KAVDELL_REGISTER_FORM(frmPatients)
