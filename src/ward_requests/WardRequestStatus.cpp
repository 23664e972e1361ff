/*
 * Lists the requests that a stored procedure returns for a search text, and lets the user revoke
 * one or print those of its patient. Two forms share the code and differ by their
 * WardStatusSettings. Loading turns each record into a tree row whose columns, hidden ones
 * included, are what the buttons later read. Revoking does not rely on that row alone: it reads
 * the status again inside a transaction, changes two tables together and then loads the list anew.
 */
#include "ward_requests/WardRequestStatus.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

#include "core/globals.h"
#include "core/request_posting.h"
#include "core/report_runner.h"
#include "core/user_update_log.h"
#include "patients/clsCashPatientSearch.h"
#include "components/current_user.h"
#include "platform/db/quote.h"
#include "platform/db/pg_engine.h"
#include "platform/db/values.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_WardRequestStatus.h"
#include "platform/db/statement.h"

namespace {

const WardStatusSettings kPharmacyStatus{"frmPHStatus",          "Pharmacy Requests",
                                         "Pharmacy Request Status", "CLINICAL_AREA..spPulmo_PHStatus",
                                         "\\Reports\\PharmacyRequestByPatient.RPT", "Pharmacy Request",
                                         "Pharmacy Request Status"};
const WardStatusSettings kSupplyStatus{"frmCSRStatus",          "CSR Requests",
                                       "CSR Request Status",    "CLINICAL_AREA..spPulmo_CSStatus",
                                       "\\Reports\\CSRRequestByPatient.RPT", "CSR Request",
                                       "CSR Request Status"};

const QString kMessage = QStringLiteral("Message");

// A small round mark of the status colour.
QIcon statusIcon(const QColor& colour) {
  QPixmap pixmap(16, 16);
  // A new pixmap has undefined contents, so the area around the circle must be cleared. The circle
  // is 12 wide and starts at 2, which leaves 2 pixels on each side for the outline.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(colour.darker(150));
  painter.setBrush(colour);
  painter.drawEllipse(2, 2, 12, 12);
  return QIcon(pixmap);
}

// Compares exactly, so callers trim the status first: "1 " would not count as processed.
bool processed(const QString& status) { return status == QLatin1String("1") || status == QLatin1String("X"); }

}  // namespace

WardRequestStatus::WardRequestStatus(const WardStatusSettings& settings)
    : ui::Form(QString::fromLatin1(settings.formName)), settings_(settings), ui_(std::make_unique<Ui::WardRequestStatus>()) {
  ui_->setupUi(this);
  setWindowTitle(QString::fromLatin1(settings.caption));
  Label2 = ui_->Label2;
  Label3 = ui_->Label3;
  lblLabel = ui_->lblLabel;
  txtSearch = ui_->txtSearch;
  cmbSearch = ui_->cmbSearch;
  lvwListAssessment = ui_->lvwListAssessment;
  btnCancel = ui_->btnCancel;
  btnPrint = ui_->btnPrint;
  btnClose = ui_->btnClose;
  Label2->setText(QString::fromLatin1(settings.title));

  const QStringList headers = {QStringLiteral("Name"),       QStringLiteral("RequestDate"), QStringLiteral("Code"),
                               QStringLiteral("ItemName"),   QStringLiteral("ItemDesc"),    QStringLiteral("Quantity"),
                               QStringLiteral("Amount"),     QStringLiteral("Remarks"),     QStringLiteral("RequestNum"),
                               QStringLiteral("RefNum"),     QStringLiteral("RecordStatus"), QStringLiteral("IdNum"),
                               QStringLiteral("HospNum")};
  lvwListAssessment->setHeaderLabels(headers);
  const int widths[] = {210, 150, 55, 220, 170, 60, 70, 130, 95, 0, 0, 70, 70};
  // Thirteen widths match the thirteen headers. A width of 0 hides the column, here RefNum and
  // RecordStatus, but its text stays readable: btnCancel_Click takes the listed status from there.
  for (int c = 0; c < int(std::size(widths)); ++c) {
    lvwListAssessment->setColumnWidth(c, widths[c]);
    lvwListAssessment->setColumnHidden(c, widths[c] == 0);
  }
  lvwListAssessment->setSelectionMode(QAbstractItemView::SingleSelection);
  txtSearch->installEventFilter(this);

  ui::connectHandler(btnCancel, &QPushButton::clicked, this, &WardRequestStatus::btnCancel_Click);
  ui::connectHandler(btnPrint, &QPushButton::clicked, this, &WardRequestStatus::btnPrint_Click);
  ui::connectHandler(btnClose, &QPushButton::clicked, this, &WardRequestStatus::btnClose_Click);
}

WardRequestStatus::~WardRequestStatus() = default;

void WardRequestStatus::log(const QString& text) const { gLogFile().Update_LogFile(gEmployeeCode, text); }

QIcon WardRequestStatus::icon(const QString& key) const {
  if (key == QLatin1String("paid")) return statusIcon(QColor(0, 150, 0));
  if (key == QLatin1String("revoke")) return statusIcon(QColor(200, 0, 0));
  // Also the colour for a key that is neither "paid" nor "revoke".
  return statusIcon(QColor(240, 180, 0));
}

// "R" and "C" give the revoke mark, "1" and "X" the paid mark. Anything else, an empty status
// included, shows as pending.
QString WardRequestStatus::IconKey(const QString& recordStatus) {
  if (recordStatus == QLatin1String("R") || recordStatus == QLatin1String("C")) return QStringLiteral("revoke");
  if (processed(recordStatus)) return QStringLiteral("paid");
  return QStringLiteral("pending");
}

void WardRequestStatus::Form_Load() {
  cmbSearch->setCurrentIndex(1);
  txtSearch->clear();
  Load_RequestStatus(QString());
  log(QStringLiteral("Open %1 Form; ").arg(QLatin1String(settings_.formLog)));
}

void WardRequestStatus::Form_Unload(bool&) { log(QStringLiteral("Exit %1 Form; ").arg(QLatin1String(settings_.formLog))); }

bool WardRequestStatus::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtSearch && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Runs on Enter and not while typing, so one search makes one query. An empty box sends an
      // empty search text, as the opening of the form does.
      ui::RunHandler([this] { Load_RequestStatus(txtSearch->text().trimmed()); });
      return true;
    }
  }
  return ui::Form::eventFilter(watched, event);
}

void WardRequestStatus::Load_RequestStatus(const QString& SearchText) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The destructor puts the cursor back on every way out, also when the query throws.
  struct Restore {
    ~Restore() { QApplication::restoreOverrideCursor(); }
  } restore;
  db::Recordset rs = CurrentUserConnection().Execute(db::Sql(QString(QLatin1String(settings_.procedure)) + QStringLiteral(" %1"), SearchText));
  // Cleared after the query has succeeded, so a failed search leaves the old list on the screen.
  lvwListAssessment->clear();
  // With no rows there is nothing to revoke, so the button is locked until a search finds some.
  btnCancel->setEnabled(!rs.Eof());
  QList<QTreeWidgetItem*> items;
  for (; !rs.Eof(); rs.MoveNext()) {
    auto text = [&rs](const char* column) { return rs[QLatin1String(column)].Text(); };
    QString quantity = text("Quantity");
    // A blank quantity is shown as 1; a stored 0 is not blank and stays 0.
    if (quantity.trimmed().isEmpty()) quantity = QStringLiteral("1");
    const QString status = text("RecordStatus");
    // The texts must follow the order of the headers set in the constructor, because the buttons
    // read them back by column. The status goes in untrimmed here and is trimmed where it is
    // compared.
    auto* item = new QTreeWidgetItem(QStringList{text("PatientName"), text("RequestDate"), text("ItemID"), text("ItemName"),
                                                 text("ItemDesc"), quantity, text("Amount"), text("Remarks"), text("Requestnum"),
                                                 text("referencenum"), status, text("IDNum"), text("HospNum")});
    const QString key = IconKey(status.trimmed());
    // The key is stored beside the icon, so a row's state can be read without comparing pictures.
    item->setData(kName, kIconKeyRole, key);
    item->setIcon(kName, icon(key));
    item->setTextAlignment(kQuantity, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(kAmount, Qt::AlignRight | Qt::AlignVCenter);
    items << item;
  }
  lvwListAssessment->addTopLevelItems(items);
}

void WardRequestStatus::btnCancel_Click() {
  QTreeWidgetItem* item = lvwListAssessment->currentItem();
  // A tree can have a current item that is not selected, and such a row must not be revoked by
  // mistake.
  if (!item || !item->isSelected()) return;
  const QString listed = item->text(kRecordStatus).trimmed();
  const QString requestNum = item->text(kRequestNum).trimmed();
  const QString idNum = item->text(kIdNum);
  // These first two tests use the listed status and spare a transaction when the answer is already
  // plain. The same tests are made again below on the stored status.
  if (listed == QLatin1String("R")) {
    ui::MsgBox(QStringLiteral("Request was already revoked."), ui::vbInformation, kMessage);
    return;
  }
  if (processed(listed)) {
    ui::MsgBox(QStringLiteral("Cannot revoked processed or paid requests."), ui::vbInformation, kMessage);
    return;
  }
  // The list may be old: the status counts as it stands now, and both rows change together.
  db::Connection& conn = CurrentUserConnection();
  // One condition serves the SELECT and both UPDATEs, so the status tested and the rows changed
  // belong to the same patient and request number.
  const db::SqlText key = db::Sql(QStringLiteral("WHERE IdNum = %1 AND RequestNum = %2"),
        idNum, requestNum);
  // Carries the outcome out of the transaction: empty means that both updates ran and may be
  // committed, while a text means that nothing was changed and becomes the user's message.
  QString refusal;
  conn.BeginTrans();
  try {
    db::Recordset rs = conn.Execute(db::Sql(u"SELECT RecordStatus FROM STATION..tbNurseLogBook %1", key));
    const QString now = rs.Eof() ? QString() : rs["RecordStatus"].Text().trimmed();
    if (rs.Eof()) {
      refusal = QStringLiteral("Record Not Successfully Revoked");
    } else if (now == QLatin1String("R")) {
      refusal = QStringLiteral("Request was already revoked.");
    } else if (processed(now)) {
      refusal = QStringLiteral("Cannot revoked processed or paid requests.");
    } else {
      // If the second update throws, the rollback takes this first one back, so the two tables do
      // not end up with different statuses.
      conn.Execute(db::Sql(u"UPDATE STATION..tbNurseCommunicationFile SET RecordStatus = 'R' %1", key));
      conn.Execute(db::Sql(u"UPDATE STATION..tbNurseLogBook SET RecordStatus = 'R' %1", key));
    }
    if (refusal.isEmpty()) {
      conn.CommitTrans();
    } else {
      conn.RollbackTrans();
    }
  } catch (const db::UnknownOutcomeError& e) {
    // This handler has to stand before the catch-all, which would otherwise take the exception.
    // The user is told that the revocation is unconfirmed, and neither the success message nor the
    // reload follows.
    conn.RollbackTrans();
    posting::TellSaveFailure(QString(), QString(), e.mark, posting::UnconfirmedRevocation(QStringLiteral("request ") + requestNum.trimmed()), ui::vbInformation,
                             kMessage);
    return;
  } catch (...) {
    // Ends the transaction before the error travels on to the caller, so that the connection is
    // not left with an open one.
    conn.RollbackTrans();
    throw;
  }
  // Shown after the rollback, so no transaction waits while the message box is open.
  if (!refusal.isEmpty()) {
    ui::MsgBox(refusal, ui::vbInformation, kMessage);
    return;
  }
  ui::MsgBox(QStringLiteral("Record Successfully Revoked"), ui::vbInformation, kMessage);
  // Loads the list again with the text now in the search box, so that the marks show the stored
  // statuses.
  Load_RequestStatus(txtSearch->text());
  log(QStringLiteral("Click Revoked; "));
}

void WardRequestStatus::btnPrint_Click() {
  QTreeWidgetItem* item = lvwListAssessment->currentItem();
  if (!item || !item->isSelected()) return;
  const QString idNum = item->text(kIdNum);
  const QString user = gCurrentUser ? gCurrentUser->employeecode() : gEmployeeCode;
  // Written before the report is opened, so the entry exists even when Open_Report returns false
  // and nothing is shown.
  LogUserUpdate(CurrentUserConnection(), user, gDeptCode, QStringLiteral("PRINT PHARMACY REQUEST ") + idNum.trimmed());
  log(QStringLiteral("Click Print by Patient; "));
  // The report gets its parameters by position: id number, company, address and the user's name,
  // which is empty without a signed-in user object. The viewer appears only if the report could be
  // opened.
  if (modMain::Open_Report(modMain::ProgramPath(QLatin1String(settings_.report)), QStringLiteral("CLINICAL_AREA"),
                           {idNum, gCompany, gAddress, gCurrentUser ? gCurrentUser->employeename() : QString()}))
    modMain::Show_Report(false, QLatin1String(settings_.viewerTitle), false);
}

void WardRequestStatus::btnClose_Click() {
  log(QStringLiteral("Click Close; "));
  Unload();
}

frmPHStatus::frmPHStatus() : WardRequestStatus(kPharmacyStatus) {}
frmCSRStatus::frmCSRStatus() : WardRequestStatus(kSupplyStatus) {}

KAVDELL_REGISTER_FORM(frmPHStatus)
KAVDELL_REGISTER_FORM(frmCSRStatus)
