/*
 * Collects a walk-in patient's name, civil status, sex, birth date, age and address, registers the
 * patient and passes the new hospital number on. The constructor builds and wires the controls,
 * and Form_Load sets the starting values. cmdSave_Click checks the entry, calls walkin::Register,
 * stores values for the request form, sets NewEntry and unloads. m_changed decides whether
 * Form_Unload asks before closing, and m_townTyped decides whether leaving the town box starts a
 * search. eventFilter supplies the keyboard path and the checks made on leaving a field.
 */
#include "patients/frmAddWalkIn.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/globals.h"
#include "core/modMain_lookups.h"
#include "patients/clsCashPatientSearch.h"
#include "patients/form_helpers.h"
#include "patients/walk_in_registration.h"
#include "platform/components/code_search.h"
#include "platform/db/datetime.h"
#include "platform/ui/date_box.h"
#include "platform/ui/handler.h"
#include "platform/ui/input.h"
#include "platform/ui/msgbox.h"

namespace {

void log(const char* text) { gLogFile().Update_LogFile(gEmployeeCode, QString::fromLatin1(text)); }

QLineEdit* box(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

}  // namespace

// Starting values belong in Form_Load, not here. The widgets end up as children of the form, so Qt
// deletes them with it and the member pointers need no cleanup.
frmAddWalkIn::frmAddWalkIn() : ui::Form(QStringLiteral("frmAddWalkIn")) {
  setWindowTitle(QStringLiteral("Walk-In Patients"));
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Add Walk-In Patients"), this);
  QFont big = title->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  title->setFont(big);
  layout->addWidget(title);

  auto* names = new QGroupBox(QStringLiteral("Patient's Name"), this);
  auto* nameGrid = new QGridLayout(names);
  txtLastName = box(names, "txtLastName");
  txtFirstName = box(names, "txtFirstName");
  txtMiddleName = box(names, "txtMiddleName");
  nameGrid->addWidget(new QLabel(QStringLiteral("Last Name"), names), 0, 0);
  nameGrid->addWidget(new QLabel(QStringLiteral("First Name"), names), 0, 1);
  nameGrid->addWidget(new QLabel(QStringLiteral("Middle Name"), names), 0, 2);
  nameGrid->addWidget(txtLastName, 1, 0);
  nameGrid->addWidget(txtFirstName, 1, 1);
  nameGrid->addWidget(txtMiddleName, 1, 2);
  layout->addWidget(names);

  auto* middle = new QHBoxLayout;
  auto* civil = new QGroupBox(QStringLiteral("Civil Status"), this);
  auto* civilGrid = new QGridLayout(civil);
  auto* civilGroup = new QButtonGroup(this);
  const char* civilCaptions[] = {"Child", "Single", "Married", "Widow/er", "Separated", "Divorced"};
  // The index is also the civil status code, since cmdSave_Click turns the checked position into
  // text, so reordering the captions changes what is registered. Position 4, "Separated", lands in
  // grid row 1, column 1 (4 / 3 and 4 % 3).
  for (int i = 0; i < 6; ++i) {
    optCivil[i] = new QRadioButton(QString::fromLatin1(civilCaptions[i]), civil);
    optCivil[i]->setObjectName(QStringLiteral("optCivil_%1").arg(i));
    civilGroup->addButton(optCivil[i], i);
    civilGrid->addWidget(optCivil[i], i / 3, i % 3);
  }
  auto* sex = new QGroupBox(QStringLiteral("Sex"), this);
  auto* sexLayout = new QVBoxLayout(sex);
  auto* sexGroup = new QButtonGroup(this);
  const char* sexCaptions[] = {"Male", "Female"};
  for (int i = 0; i < 2; ++i) {
    optSex[i] = new QRadioButton(QString::fromLatin1(sexCaptions[i]), sex);
    optSex[i]->setObjectName(QStringLiteral("optSex_%1").arg(i));
    sexGroup->addButton(optSex[i], i);
    sexLayout->addWidget(optSex[i]);
  }
  middle->addWidget(civil, 1);
  middle->addWidget(sex);
  layout->addLayout(middle);

  auto* personal = new QHBoxLayout;
  personal->addWidget(new QLabel(QStringLiteral("Birth Date"), this));
  mskBdate = new QDateEdit(this);
  mskBdate->setObjectName(QStringLiteral("mskBdate"));
  mskBdate->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  // Qt's calendarWidget() returns null unless the popup is enabled, and eventFilter calls
  // isVisible() on it without a test.
  mskBdate->setCalendarPopup(true);
  // A QDateEdit has no empty state of its own, so ask BirthDateEmpty() before reading date() and
  // use clearBirthDate() to empty it.
  ui::MakeOptionalDateBox(mskBdate, walkin::kEarliestBirth);
  personal->addWidget(mskBdate);
  personal->addWidget(new QLabel(QStringLiteral("Age"), this));
  txtAge = box(this, "txtAge");
  personal->addWidget(txtAge);
  personal->addStretch(1);
  layout->addLayout(personal);

  auto* address = new QGroupBox(QStringLiteral("Address"), this);
  auto* addressGrid = new QGridLayout(address);
  txtHouse = box(address, "txtHouse");
  txtBarangay = box(address, "txtBarangay");
  txtZipCode = box(address, "txtZipCode");
  txtZipCode->setMaximumWidth(80);
  cmdTown = new QPushButton(QStringLiteral("..."), address);
  cmdTown->setObjectName(QStringLiteral("cmdTown"));
  cmdTown->setAutoDefault(false);
  cmdTown->setMaximumWidth(32);
  txtTown = box(address, "txtTown");
  addressGrid->addWidget(new QLabel(QStringLiteral("St./House No."), address), 0, 0);
  addressGrid->addWidget(txtHouse, 0, 1, 1, 3);
  addressGrid->addWidget(new QLabel(QStringLiteral("Barangay"), address), 1, 0);
  addressGrid->addWidget(txtBarangay, 1, 1, 1, 3);
  addressGrid->addWidget(new QLabel(QStringLiteral("Town/Province"), address), 2, 0);
  addressGrid->addWidget(txtZipCode, 2, 1);
  addressGrid->addWidget(cmdTown, 2, 2);
  addressGrid->addWidget(txtTown, 2, 3);
  addressGrid->setColumnStretch(3, 1);
  layout->addWidget(address);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cmdSave = new QPushButton(QStringLiteral("&Save Entry"), this);
  cmdSave->setObjectName(QStringLiteral("cmdSave"));
  cmdIgnore = new QPushButton(QStringLiteral("&Clear Entry"), this);
  cmdIgnore->setObjectName(QStringLiteral("cmdIgnore"));
  cmdExit = new QPushButton(QStringLiteral("&Exit w/o Saving"), this);
  cmdExit->setObjectName(QStringLiteral("cmdExit"));
  for (QPushButton* b : {cmdSave, cmdIgnore, cmdExit}) {
    b->setAutoDefault(false);
    b->setFlat(true);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);

  // Each call puts the second widget right after the first, so the pairs must be listed in order.
  // cmdTown_Click depends on this chain too: the widget after cmdTown has to be txtTown.
  QWidget::setTabOrder(txtLastName, txtFirstName);
  QWidget::setTabOrder(txtFirstName, txtMiddleName);
  QWidget::setTabOrder(txtMiddleName, optCivil[0]);
  for (int i = 0; i < 5; ++i) QWidget::setTabOrder(optCivil[i], optCivil[i + 1]);
  QWidget::setTabOrder(optCivil[5], optSex[0]);
  QWidget::setTabOrder(optSex[0], optSex[1]);
  QWidget::setTabOrder(optSex[1], mskBdate);
  QWidget::setTabOrder(mskBdate, txtAge);
  QWidget::setTabOrder(txtAge, txtHouse);
  QWidget::setTabOrder(txtHouse, txtBarangay);
  QWidget::setTabOrder(txtBarangay, txtZipCode);
  QWidget::setTabOrder(txtZipCode, cmdTown);
  QWidget::setTabOrder(cmdTown, txtTown);
  QWidget::setTabOrder(txtTown, cmdSave);
  QWidget::setTabOrder(cmdSave, cmdIgnore);
  QWidget::setTabOrder(cmdIgnore, cmdExit);

  ui::EnterMovesFocus(this);
  for (QLineEdit* upper : {txtLastName, txtFirstName, txtMiddleName, txtHouse, txtBarangay}) ui::ForceUpperCase(upper);
  patients::AllUppers(txtTown);
  for (QRadioButton* option : optCivil) option->installEventFilter(this);
  for (QRadioButton* option : optSex) option->installEventFilter(this);
  for (QWidget* w : {static_cast<QWidget*>(mskBdate), static_cast<QWidget*>(txtZipCode), static_cast<QWidget*>(txtTown)})
    w->installEventFilter(this);
  for (QLineEdit* watched : {txtLastName, txtFirstName, txtMiddleName, txtAge, txtHouse, txtBarangay, txtTown})
    ui::connectHandler(watched, &QLineEdit::textChanged, this, [this](const QString& text) { boxChanged(text); });
  // textEdited fires for typing but not for setText(), so the town that searchTown writes does not
  // count as typed.
  ui::connectHandler(txtTown, &QLineEdit::textEdited, this, [this] { m_townTyped = true; });
  ui::connectHandler(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
  ui::connectHandler(cmdIgnore, &QPushButton::clicked, this, [this] { cmdIgnore_Click(); });
  ui::connectHandler(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
  ui::connectHandler(cmdTown, &QPushButton::clicked, this, [this] { cmdTown_Click(); });
}

// Runs for setText() and clear() as well as for typing, because textChanged reports both. Code
// that fills or empties boxes must set the button and the flag afterwards if it wants other
// values.
void frmAddWalkIn::boxChanged(const QString& text) {
  // The button and the flag follow the box changed last.
  cmdSave->setEnabled(!text.isEmpty());
  m_changed = !text.isEmpty();
}

void frmAddWalkIn::Form_Load() {
  for (QLineEdit* e : {txtLastName, txtFirstName, txtMiddleName, txtAge, txtHouse, txtBarangay, txtZipCode, txtTown}) e->clear();
  clearBirthDate();
  optCivil[1]->setChecked(true);
  optSex[0]->setChecked(true);
  m_townTyped = false;
  // Has to follow the clearing above: emptying a box that held text goes through boxChanged, which
  // disables Save.
  cmdSave->setEnabled(true);
  m_changed = false;
  cmdSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  cmdIgnore->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
  cmdExit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  log("Open Walk-In Patient Form; ");
}

void frmAddWalkIn::Form_Activate() { txtLastName->setFocus(); }

void frmAddWalkIn::clearBirthDate() { ui::SetDateBox(mskBdate, QDate()); }

bool frmAddWalkIn::BirthDateEmpty() const { return ui::DateBoxEmpty(mskBdate); }

void frmAddWalkIn::cmdSave_Click() {
  if (!walkin::HasNames(txtLastName->text(), txtFirstName->text())) {
    (txtLastName->text().trimmed().isEmpty() ? txtLastName : txtFirstName)->setFocus();
    return;
  }
  if (!walkin::BirthAndAgeAccepted(BirthDateEmpty() ? QString() : db::UsDateText(mskBdate->date()), mskBdate, txtAge)) return;
  // Stops at the first checked option: with Married checked, positions 0 and 1 are passed and
  // civil becomes 2. The bound of 5 keeps the index within optCivil.
  int civil = 0;
  while (civil < 5 && !optCivil[civil]->isChecked()) ++civil;
  m_birthDateText = BirthDateEmpty() ? QString() : db::RegionalText(mskBdate->date().startOfDay());
  const walkin::Entry entry{txtLastName->text(), txtFirstName->text(), txtMiddleName->text(),
                            txtHouse->text(),    txtBarangay->text(),  txtZipCode->text(),
                            optSex[0]->isChecked() ? QStringLiteral("M") : QStringLiteral("F"),
                            m_birthDateText,     QString::number(civil), txtAge->text()};
  // Thrown outside the try below, so it reaches the caller and not TellFailure.
  if (!gConn) throw db::DbError(QStringLiteral("No user is signed in"));
  QString hospNum, drawn;
  try {
    // Register gets the address of drawn, which is declared outside the try so that the failure
    // report can still use it. After a failure the window stays open and the user can try again.
    hospNum = walkin::Register(*gConn, entry,
                               {QStringLiteral("SELECT * FROM PATIENT_DATA..tbLastWalkInNum"),
                                QStringLiteral("SELECT * FROM PATIENT_DATA..tbCashPatient WHERE hospnum=%1"),
                                QStringLiteral("CLINICAL_AREA..sp_Pulmoaddcashpatient")}, &drawn);
  } catch (const std::exception& e) {
    walkin::TellFailure(e, walkin::RegistrationText(entry), ui::vbOKOnly, drawn);
    return;
  }
  // Cleared before Unload(), or Form_Unload would ask whether to exit although the entry is
  // registered.
  m_changed = false;
  // Not shown here: the values are for the screen's next showing; a screen open for another
  // patient keeps that patient.
  patients::StoreProperties(QStringLiteral("frmOutRequest"), {{"IdNumber", hospNum},
                                                             {"CashOrNum", PatOrNum},
                                                             {"CashPrice", PatAmount.toDouble()},
                                                             {"CashBasis", true},
                                                             {"NurseCommnunication", false}});
  if (ui::Form* list = ui::formByName(QStringLiteral("frmPatientList")))
    patients::SetControlText(*list, QStringLiteral("txtSearch"), txtLastName->text());
  NewEntry = true;
  log("Click Save; ");
  Unload();
}

// Starts the entry over with the window open. Emptying a box that held text passes through
// boxChanged, so afterwards Save is disabled and m_changed is false until a watched box gets text.
void frmAddWalkIn::cmdIgnore_Click() {
  for (QLineEdit* e : {txtLastName, txtFirstName, txtMiddleName}) e->clear();
  clearBirthDate();
  for (QLineEdit* e : {txtAge, txtHouse, txtBarangay, txtTown}) e->clear();
  optCivil[1]->setChecked(true);
  optSex[0]->setChecked(true);
  m_townTyped = false;
  log("Click Clear; ");
}

void frmAddWalkIn::cmdExit_Click() {
  NewEntry = false;
  log("Exit Walk-In Patient Form; ");
  Unload();
}

// Asks only while m_changed is set; answering No sets cancel, which keeps the window open.
void frmAddWalkIn::Form_Unload(bool& cancel) {
  if (m_changed) {
    if (ui::MsgBox(QStringLiteral("Are you sure you want to exit?"), ui::vbYesNo, QStringLiteral("Message")) == ui::vbNo) cancel = true;
    return;
  }
  log("Exit Walk-In Patient Form; ");
}

// Fills town and code together from one record: Town "Baguio" and Province "Benguet" give "Baguio,
// Benguet". When SearchListing returns false, both boxes keep their text. The typed flag is
// cleared in both cases, so leaving the town box does not search again until someone types in it.
void frmAddWalkIn::searchTown(const QString& text) {
  if (!gCodeSearch) throw db::DbError(QStringLiteral("The code search is not available"));
  if (gCodeSearch->SearchListing(text, clsCodeSearch::kAddressListing)) {
    txtTown->setText(gCodeSearch->AddressRecord.Town + QStringLiteral(", ") + gCodeSearch->AddressRecord.Province);
    txtZipCode->setText(gCodeSearch->AddressRecord.ResultCode);
  }
  m_townTyped = false;
}

void frmAddWalkIn::cmdTown_Click() {
  searchTown(QString());
  cmdTown->nextInFocusChain()->setFocus();
}

void frmAddWalkIn::txtZipCode_Search() {
  searchTown(txtZipCode->text());
  cmdTown->setFocus();
}

// The flag limits the search to a town that was typed; without it, tabbing through a box just
// filled by searchTown would search again.
void frmAddWalkIn::txtTown_Validate() {
  if (m_townTyped) searchTown(QString());
}

// Puts the focus back itself when the date is missing, so eventFilter can ignore the result. With
// a date, the computed age replaces what txtAge held.
bool frmAddWalkIn::mskBdate_Validate() {
  if (BirthDateEmpty()) {
    ui::MsgBox(QStringLiteral("Enter Birth Date."), ui::vbOKOnly, QStringLiteral("Warning"));
    mskBdate->setFocus();
    return false;
  }
  txtAge->setText(QString::number(modMain::Get_Age(db::UsDateText(mskBdate->date()))));
  return true;
}

// Called during FocusOut, when Qt's focusWidget() already names the widget gaining the focus. It
// is null when the focus left the application, and isAncestorOf() is false for a widget in another
// window.
bool frmAddWalkIn::validatingFocus() const {
  // Clearing the entries or leaving the window does not check the field left.
  QWidget* next = QApplication::focusWidget();
  return next && next != cmdIgnore && next != cmdExit && isAncestorOf(next);
}

bool frmAddWalkIn::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == mskBdate && enter) {
      // Enter with no date is not stopped here: moving to txtAge raises FocusOut on the picker,
      // and the branch below then asks for the date and brings the focus back.
      if (!BirthDateEmpty()) txtAge->setText(QString::number(modMain::Get_Age(db::UsDateText(mskBdate->date()))));
      txtAge->setFocus();
      return true;
    }
    if (watched == txtZipCode && enter) {
      // RunHandler wraps the call because searchTown can throw, and Qt does not support exceptions
      // leaving an event handler.
      ui::RunHandler([this] { txtZipCode_Search(); });
      return true;
    }
    // Enter or a key that produces text moves on to the checked sex option. Space counts as text,
    // so it moves on too; arrow keys produce none and still change the option.
    for (QRadioButton* option : optCivil)
      if (watched == option && (enter || !key->text().isEmpty())) {
        optSex[0]->isChecked() ? optSex[0]->setFocus() : optSex[1]->setFocus();
        return true;
      }
    for (QRadioButton* option : optSex)
      if (watched == option && (enter || !key->text().isEmpty())) {
        mskBdate->setFocus();
        return true;
      }
  } else if (event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Opening a popup such as the calendar or a context menu, or switching windows, does not count
    // as leaving the field, so those reasons skip the checks.
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && validatingFocus()) {
      if (watched == mskBdate && !mskBdate->calendarWidget()->isVisible()) mskBdate_Validate();
      if (watched == txtTown) ui::RunHandler([this] { txtTown_Validate(); });
    }
  }
  return ui::Form::eventFilter(watched, event);
}

KAVDELL_REGISTER_FORM(frmAddWalkIn)
