/*
 * Lists in-patients or out-patients matching three search boxes and loads the one the user picks.
 * Typing, the search button, a change of patient type and a resize all lead to cmdSearch_Click,
 * which refills the grid from one stored procedure. A click or double click goes to ChooseRow,
 * which loads the patient into the shared gPatientSearch object and sets gRoomClassID for other
 * code to use.
 */
#include "patients/frmSearchPatient.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/globals.h"
#include "patients/patient_globals.h"
#include "components/patient_search.h"
#include "components/current_user.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/db/values.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "platform/db/statement.h"

frmSearchPatient::frmSearchPatient() : ui::Form(QStringLiteral("frmSearchPatient")) {
  setWindowTitle(QStringLiteral("Patient List"));
  auto* layout = new QVBoxLayout(this);
  auto* kinds = new QHBoxLayout;
  const char* kindCaptions[] = {"In Patient", "Out Patient"};
  for (int i = 0; i < 2; ++i) {
    optPatientType[i] = new QRadioButton(QString::fromLatin1(kindCaptions[i]), this);
    optPatientType[i]->setObjectName(QStringLiteral("optPatientType_%1").arg(i));
    kinds->addWidget(optPatientType[i]);
  }
  // Set before the toggled handlers are connected, so the default choice starts no search.
  optPatientType[0]->setChecked(true);
  kinds->addStretch(1);
  layout->addLayout(kinds);

  auto* search = new QGridLayout;
  const char* captions[] = {"Last Name", "First Name", "Hospital / Adm. No."};
  for (int i = 0; i < 3; ++i) {
    search->addWidget(new QLabel(QString::fromLatin1(captions[i]), this), 0, i);
    txtSearch[i] = new QLineEdit(this);
    txtSearch[i]->setObjectName(QStringLiteral("txtSearch_%1").arg(i));
    search->addWidget(txtSearch[i], 1, i);
  }
  cmdSearch = new QPushButton(QStringLiteral("&Search"), this);
  cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
  cmdSearch->setAutoDefault(false);
  search->addWidget(cmdSearch, 1, 3);
  layout->addLayout(search);

  MSHFlexList = new ui::FlexGrid(this);
  MSHFlexList->setObjectName(QStringLiteral("MSHFlexList"));
  layout->addWidget(MSHFlexList, 1);

  auto* links = new QHBoxLayout;
  const char* linkCaptions[] = {"Clinical Summary", "View Clinical Results", "Send Requests / Post charges"};
  for (int i = 0; i < 3; ++i) {
    lblLinks[i] = new QLabel(QString::fromLatin1(linkCaptions[i]), this);
    lblLinks[i]->setObjectName(QStringLiteral("lblLinks_%1").arg(i));
    lblLinks[i]->setStyleSheet(QStringLiteral("QLabel { color: navy; } QLabel:hover { color: red; }"));
    links->addWidget(lblLinks[i]);
  }
  links->addStretch(1);
  layout->addLayout(links);
  resize(760, 460);

  // textEdited reacts to typing and not to clear(), so Form_Load can empty the three boxes and
  // then search once.
  for (QLineEdit* box : txtSearch)
    ui::connectHandler(box, &QLineEdit::textEdited, this, [this] { cmdSearch_Click(); });
  for (QRadioButton* option : optPatientType)
    ui::connectHandler(option, &QRadioButton::toggled, this, [this](bool on) {
      // Switching the type toggles both buttons, one off and one on. Testing `on` turns that into
      // a single search.
      if (on && IsLoaded()) cmdSearch_Click();
    });
  ui::connectHandler(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
  // The table counts its data rows from 0, while FlexGrid counts the heading as row 0. A click on
  // the first patient arrives as 0 and is passed on as 1.
  ui::connectHandler(MSHFlexList, &QTableWidget::cellClicked, this, [this](int row) { ChooseRow(row + 1, false); });
  ui::connectHandler(MSHFlexList, &QTableWidget::cellDoubleClicked, this, [this](int row) { ChooseRow(row + 1, true); });
}

// Radio buttons with the same parent exclude each other, so looking at the first is enough.
bool frmSearchPatient::inpatients() const { return optPatientType[0]->isChecked(); }

void frmSearchPatient::Form_Load() {
  for (QLineEdit* box : txtSearch) box->clear();
  cmdSearch_Click();
}

void frmSearchPatient::resizeEvent(QResizeEvent* event) {
  ui::Form::resizeEvent(event);
  // Resize events also arrive while the window is being set up; before loading they run no search.
  if (IsLoaded()) ui::RunHandler([this] { cmdSearch_Click(); });
}

void frmSearchPatient::cmdSearch_Click() {
  // The open visits of an empty search are thousands: the first screenful now, the rest as the
  // list scrolls; what the last list would still read is let go first.
  ui::ReleaseRecordset(*MSHFlexList);
  db::Connection& conn = CurrentUserConnection();
  // Has to stand before Execute, because it limits how many rows that call reads at first. It
  // stays in force until the method ends.
  db::FetchLater later(conn, ui::kFirstRows);
  // The patient type goes as "A" for in-patients and "O" for out-patients, followed by the three
  // boxes as typed. Empty boxes are sent as empty text.
  db::Recordset rs = conn.Execute(db::Sql(u"STATION..spKidney_GetPatient %1,%2,%3,%4", inpatients() ? "A" : "O", txtSearch[0]->text(),
                                          txtSearch[1]->text(), txtSearch[2]->text()));
  // The blanks in these captions are deliberate width: the columns below are sized from the
  // heading text. Trimming them would make the columns narrower.
  const QString headings[] = {QStringLiteral("  "), QStringLiteral("Hospital #"), QStringLiteral("ADM. Num."),
                              QStringLiteral(" Patient Name                    "), QStringLiteral("Admission Date     "),
                              QStringLiteral("Billing Date")};
  // Brings the grid back to a bare heading row, so a search without results shows an empty list
  // and not the previous one.
  MSHFlexList->setDataSource({}, {});
  MSHFlexList->setCols(6);
  MSHFlexList->setRows(1);
  // The procedure's columns are the list's, in its order.
  if (!rs.Eof()) ui::BindRecordset(*MSHFlexList, rs);
  const QFontMetrics metrics(MSHFlexList->font());
  for (int c = 0; c < 6; ++c) {
    MSHFlexList->setTextMatrix(0, c, headings[c]);
    // Measured in pixels with 12 added as padding, then converted to twips. A heading 88 pixels
    // wide gets a column of 100 pixels.
    MSHFlexList->setColWidth(c, (metrics.horizontalAdvance(headings[c]) + 12) * ui::TwipsPerPixel);
  }
}

// Marks the row, then loads an in-patient by admission number or an out-patient by hospital
// number. A double click usually comes through here twice, because Qt reports the single click
// first.
void frmSearchPatient::ChooseRow(int row, bool doubleClick) {
  // Rows() includes the heading, so with 3 rows the valid choices are 1 and 2.
  if (row < 1 || row >= MSHFlexList->Rows()) return;
  // Rewrites the marker column of each data row, which removes the ">" of an earlier choice.
  for (int r = 1; r < MSHFlexList->Rows(); ++r) MSHFlexList->setTextMatrix(r, 0, r == row ? QStringLiteral(">") : QString());
  bool found = false;
  if (inpatients()) {
    // Without a gPatientSearch object the test stops at once and the user gets the "No Records
    // Found!" message. Column 2 is the admission number.
    found = gPatientSearch && gPatientSearch->Admission->OpenAdmission(MSHFlexList->TextMatrix(row, 2));
    // Set only after a successful load, so a failed one leaves the previous class in place.
    if (found) gRoomClassID = gPatientSearch->Admission->Room.RoomClassID;
  } else {
    // Column 5 is the billing date, and a filled one marks a closed account. The double click
    // stops here before LoadPatient, while a single click still loads the patient.
    if (doubleClick && !MSHFlexList->TextMatrix(row, 5).isEmpty()) {
      ui::MsgBox(QStringLiteral("Cannot post charges because the patient's account has already been closed. \r\n"
                                "Please contact BILLING DEPARTMENT for further instructions."),
                 ui::vbExclamation, QStringLiteral("Closed Bill"));
      return;
    }
    found = gPatientSearch && gPatientSearch->PatientMaster->LoadPatient(MSHFlexList->TextMatrix(row, 1));
    if (found) gRoomClassID = QStringLiteral("A");
  }
  if (!found) ui::MsgBox(QStringLiteral("No Records Found!"));
}

KAVDELL_REGISTER_FORM(frmSearchPatient)
