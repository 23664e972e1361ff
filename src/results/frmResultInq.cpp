/*
 * Lists the results of one patient and reopens the chosen one in its result form. The opener must
 * set PatHospNum and CashPatient before the showing, because Form_Load queries with both.
 * cmdProcess_Click then copies the selected transaction number into Requestnum, and View looks
 * that number up in the log book and the request table and passes what it finds to the result
 * dispatcher.
 */
#include "frmResultInq.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "core/globals.h"
#include "components/patient_search.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "results/result_dispatch.h"
#include "ui_frmResultInq.h"
#include "platform/db/statement.h"

KAVDELL_REGISTER_FORM(frmResultInq)

frmResultInq::frmResultInq() : ui::Form(QStringLiteral("frmResultInq")), ui_(std::make_unique<Ui::frmResultInq>()) {
  ui_->setupUi(this);
  txtHospNum = ui_->txtHospNum, txtLname = ui_->txtLname, txtFname = ui_->txtFname, txtMname = ui_->txtMname;
  txtAge = ui_->txtAge, txtSex = ui_->txtSex;
  ssdbgrdExams = ui_->ssdbgrdExams;
  tlbView = ui_->tlbView, tlbNextPatient = ui_->tlbNextPatient;
  cmdProcess = ui_->cmdProcess, cmdExit = ui_->cmdExit;
  for (QToolButton* b : {tlbView, tlbNextPatient}) b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tlbView->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  tlbNextPatient->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  ui::connectHandler(cmdProcess, &QPushButton::clicked, this, &frmResultInq::cmdProcess_Click);
  ui::connectHandler(ssdbgrdExams, &ui::FlexGrid::rowChosen, this, [this] { cmdProcess_Click(); });
  ui::connectHandler(tlbView, &QToolButton::clicked, this, &frmResultInq::View);
  ui::connectHandler(tlbNextPatient, &QToolButton::clicked, this, [this] { Unload(); });
  ui::connectHandler(cmdExit, &QPushButton::clicked, this, [this] { Unload(); });
}

frmResultInq::~frmResultInq() = default;

void frmResultInq::Form_Load() {
  move(0, 0);
  // Drops the choice made for an earlier patient, which View would otherwise still open.
  Requestnum.clear();
  for (QLineEdit* b : {txtHospNum, txtLname, txtFname, txtMname, txtAge, txtSex}) b->clear();
  db::Recordset rs = gConn->Execute(db::Sql(QStringLiteral("Clinical_Area..sp_pulmogetpatresult %1,%2"),
        CashPatient, PatHospNum));
  // With nothing to list the form unloads itself during its own load, so the code below can count
  // on at least one row.
  if (!rs.IsOpen() || rs.Eof()) {
    rs.Close();
    Unload();
    return;
  }
  txtLname->setText(rs["last name"].Text());
  txtFname->setText(rs["first name"].Text());
  txtMname->setText(rs["middle name"].Text());
  txtHospNum->setText(PatHospNum);
  // Age and sex come from the patient master and stay blank for a walk-in patient. The order of
  // the tests matters: the pointer is checked before its use, and the fields are read only after
  // LoadPatient has succeeded.
  if (CashPatient != QLatin1String("Y") && gPatientSearch && gPatientSearch->PatientMaster->LoadPatient(PatHospNum)) {
    txtAge->setText(gPatientSearch->PatientMaster->Age);
    txtSex->setText(gPatientSearch->PatientMaster->Sex);
  }
  ssdbgrdExams->Clear();
  ssdbgrdExams->setFixedCols(1);
  ssdbgrdExams->setCols(5);
  // Only the heading row is made here; AddItem appends below it, so no blank row comes between.
  ssdbgrdExams->setRows(1);
  const char* headings[] = {"", "Trans. No.", "Trans. Date", "Exam", "User ID"};
  const int widths[] = {500, 1500, 3000, 5000, 2000};
  for (int c = 0; c < 5; ++c) {
    ssdbgrdExams->setTextMatrix(0, c, QLatin1String(headings[c]));
    ssdbgrdExams->setColWidth(c, widths[c]);
  }
  // The leading tab leaves the fixed column 0 empty and puts the transaction number in column 1,
  // where cmdProcess_Click reads it. Passing all four texts to one arg call fills them in a single
  // pass, so a "%1" inside an exam name is not taken for a placeholder.
  for (; !rs.Eof(); rs.MoveNext())
    ssdbgrdExams->AddItem(QStringLiteral("\t%1\t%2\t%3\t%4")
                              .arg(rs["Trans. No."].Text(), rs["trans. date"].Text(), rs["Exam"].Text(), rs["user id"].Text()));
  rs.Close();
  ssdbgrdExams->setRow(1);
}

void frmResultInq::cmdProcess_Click() {
  // One row means headings only, hence no result to choose.
  if (ssdbgrdExams->Rows() < 2) return;
  Requestnum = ssdbgrdExams->TextMatrix(ssdbgrdExams->Row(), 1);
  View();
}

// Works from Requestnum, not from the grid's current row. Some sites are served by the log book
// alone; the others need the request's row in tbPulmoMaster, which also gives the form type.
void frmResultInq::View() {
  const QString site = gClientName;
  const auto noData = [] { ui::MsgBox(QStringLiteral("No data found."), ui::vbOKOnly, QStringLiteral("Message")); };
  db::Recordset logBook =
      gConn->Execute(db::Sql(QStringLiteral("SELECT * FROM CLINICAL_AREA..tbPulmoLogBook WHERE requestnum =%1"), Requestnum));
  // The fields are copied before the recordset closes and stay empty when there is no row to read.
  const bool logged = !logBook.Eof();
  const QString hospNum = logged ? logBook["HospNum"].Text() : QString();
  const QString idNum = logged ? logBook["IDNum"].Text() : QString();
  const QString requestNum = logged ? logBook["Requestnum"].Text() : QString();
  logBook.Close();
  // These sites find their result through the log book alone: without its row there is none to show.
  if (results::OpensOneFormWhateverTheType(site)) {
    // The empty form type will do because these sites use one form whatever the type.
    // Dereferencing the choice without a test relies on the dispatcher having a form for each of
    // them.
    if (logged)
      results::OpenResultForm(*results::FormForStoredResult(site, QString()), hospNum, idNum, requestNum);
    else
      noData();
    return;
  }
  // Status 'W' marks the requests that can be reopened here; the work list of waiting requests
  // asks for 'X' instead.
  db::Recordset rs = gConn->Execute(db::Sql(QStringLiteral("SELECT * FROM CLINICAL_AREA..tbPulmoMaster WHERE requestnum = %1 AND requeststatus = 'W'"),
        Requestnum));
  const bool stored = !rs.Eof();
  const QString formType = stored ? rs["Formtype"].Text() : QString();
  const QString rowHospNum = stored ? rs["HospNum"].Text() : QString();
  const QString rowIdNum = stored ? rs["IDNum"].Text() : QString();
  const QString rowRequestNum = stored ? rs["Requestnum"].Text() : QString();
  rs.Close();
  // A result without its log-book row still opens from its request.
  if (!logged) noData();
  // Without such a row nothing opens, and at this step YAL is the only site that gets a message.
  if (!stored) {
    if (site == QLatin1String("YAL")) noData();
    return;
  }
  // The identifiers are those of the request row, not of the log book. If the dispatcher knows no
  // form for the type, nothing opens.
  if (const auto choice = results::FormForStoredResult(site, formType)) results::OpenResultForm(*choice, rowHospNum, rowIdNum, rowRequestNum);
}

void frmResultInq::Refresh() {
  // Only schedules a repaint of the rows already loaded. The database is not asked again, so a
  // changed result appears at the next load.
  if (isVisible()) update();
}
