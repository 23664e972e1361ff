/*
 * Lists discharge notices with an icon for cleared or uncleared and lets the user pick one.
 * Form_Load resets the result and fills the list through Load_Notices. cmdSelect_Click then checks
 * the chosen admission for pending requests and, at one site, asks for an access code before it
 * sets m_valid. The result stays in m_idNum and m_valid after the form is unloaded, and the caller
 * must go by m_valid first.
 */
#include "patients/frmDischargeNotice.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>

#include "core/globals.h"
#include "core/validation_globals.h"
#include "patients/form_helpers.h"
#include "platform/db/connection.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/hand_over.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmDischargeNotice.h"
#include "platform/db/statement.h"

namespace {

// The order must match the heading labels and the widths in Load_Notices, which are given by
// position.
enum Column { kPatient, kRoom, kAdmNum, kNurse, kNoticeTime };

// The status pictures, drawn: a ticked box, an empty box, a door open and a door closed.
QIcon statusPicture(const QString& key) {
  QPixmap pixmap(16, 16);
  // A new pixmap has undefined contents, so it is made transparent before drawing.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  if (key == QLatin1String("Check") || key == QLatin1String("Uncheck")) {
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(Qt::white);
    p.drawRect(1, 1, 13, 13);
    if (key == QLatin1String("Check")) {
      p.setPen(QPen(QColor(0, 128, 0), 2.5));
      p.drawPolyline(QPolygonF({QPointF(3.5, 8), QPointF(6.5, 11.5), QPointF(12.5, 3.5)}));
    }
  } else {
    // Keys are compared with case. Whatever is not "Check", "Uncheck" or "open" gets the closed
    // door, which is how "clear" is drawn.
    const bool open = key == QLatin1String("open");
    p.setPen(QPen(QColor(96, 64, 32), 1));
    p.setBrush(open ? QColor(255, 230, 160) : QColor(180, 120, 60));
    p.drawRect(3, 1, 10, 14);
    if (open) p.drawPolygon(QPolygonF({QPointF(3, 1), QPointF(9, 3), QPointF(9, 15), QPointF(3, 15)}));
  }
  return QIcon(pixmap);
}

}  // namespace

frmDischargeNotice::frmDischargeNotice()
    : ui::Form(QStringLiteral("frmDischargeNotice")), ui_(std::make_unique<Ui::frmDischargeNotice>()) {
  ui_->setupUi(this);
  lblTitle = ui_->lblTitle;
  lvwRequest = ui_->lvwRequest;
  imgCheck = ui_->imgCheck;
  imgUncheck = ui_->imgUncheck;
  imgClear = ui_->imgClear;
  imgOpen = ui_->imgOpen;
  cmdSelect = ui_->cmdSelect;
  cmdClose = ui_->cmdClose;
  imgClear->hide();
  imgOpen->hide();
  // The pictures are drawn once here, before loading, because Load_Notices and Form_Load take them
  // from this map by key.
  for (const char* key : {"clear", "open", "Check", "Uncheck"}) imlStatus.insert(QString::fromLatin1(key), statusPicture(QString::fromLatin1(key)));

  ui::connectHandler(cmdSelect, &QPushButton::clicked, this, &frmDischargeNotice::cmdSelect_Click);
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, &frmDischargeNotice::cmdClose_Click);
  ui::connectHandler(lvwRequest, &QTreeWidget::itemDoubleClicked, this, &frmDischargeNotice::cmdSelect_Click);
}

frmDischargeNotice::~frmDischargeNotice() = default;

void frmDischargeNotice::Form_Load() {
  // An earlier choice is dropped first, so closing the window without choosing cannot hand over
  // the last admission again.
  m_idNum.clear();
  m_valid = false;
  ui::RunHandler([this] { Load_Notices(); });
  const std::pair<QLabel*, const char*> pictures[] = {{imgCheck, "Check"}, {imgUncheck, "Uncheck"}, {imgClear, "clear"}, {imgOpen, "open"}};
  for (const auto& [image, key] : pictures) image->setPixmap(imlStatus.value(QString::fromLatin1(key)).pixmap(16, 16));
}

void frmDischargeNotice::Load_Notices() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The destructor restores the cursor on every way out, including an exception from the query.
  struct RestoreCursor {
    ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
  } restore;
  lvwRequest->clear();
  lvwRequest->setColumnCount(5);
  lvwRequest->setHeaderLabels({QStringLiteral("Patient"), QStringLiteral("Room"), QStringLiteral("Adm. #"),
                               QStringLiteral("Discharge Nurse"), QStringLiteral("Notice Time")});
  // Widths are in twips; at 15 twips to the pixel, 3000 becomes 200 pixels.
  const int widths[] = {3000, 1440, 1440, 2200, 2100};
  for (int c = 0; c < 5; ++c) lvwRequest->setColumnWidth(c, widths[c] / ui::TwipsPerPixel);
  db::Recordset rs = CurrentUserConnection().Execute(QStringLiteral("CLINICAL_AREA..sp_Pulmo_LoadDischargeNotice "));
  for (; !rs.Eof(); rs.MoveNext()) {
    auto* item = new QTreeWidgetItem(lvwRequest);
    item->setText(kPatient, rs["PatientName"].Text());
    item->setText(kRoom, rs["RoomID"].Text());
    item->setText(kAdmNum, rs["IDNum"].Text());
    item->setText(kNurse, rs["DischargeNurse"].Text());
    item->setText(kNoticeTime, patients::GeneralDate(rs["NoticeDate"].Value()));
    // A notice counts as cleared as soon as it has a clearing date.
    const bool cleared = !rs["ClearDate"].Value().isNull();
    item->setIcon(kPatient, imlStatus.value(cleared ? QStringLiteral("Check") : QStringLiteral("Uncheck")));
    item->setData(kPatient, Qt::UserRole, cleared);
  }
  rs.Close();
  // Names and nurses longer than their column still show whole.
  for (int c = 0; c < 5; ++c) {
    lvwRequest->resizeColumnToContents(c);
    // The set width is the minimum. With 200 pixels set, contents of 250 give 262, while contents
    // of 180 give 192 and the column stays at 200.
    lvwRequest->setColumnWidth(c, qMax(widths[c] / ui::TwipsPerPixel, lvwRequest->columnWidth(c) + 12));
  }
  // No row is current after loading, so Select does nothing until the user picks one.
  lvwRequest->setCurrentItem(nullptr);
}

bool frmDischargeNotice::HasPendingRequests(const QString& IdNum) {
  db::Recordset rs = CurrentUserConnection().Execute(db::Sql(QStringLiteral("RADIOLOGY..spRadio_PendingRequestPatient %1,%2"), IdNum, gDeptCode));
  return !rs.Eof();
}

void frmDischargeNotice::cmdSelect_Click() {
  QTreeWidgetItem* item = lvwRequest->currentItem();
  // The current row can be deselected, so being current is not enough to count as chosen.
  if (!item || !item->isSelected()) return;
  // The number is stored before the checks and remains after a refusal; only m_valid tells whether
  // it may be used.
  m_idNum = item->text(kAdmNum);
  if (HasPendingRequests(m_idNum)) {
    ui::MsgBox(QStringLiteral("The patient still have pending requests. Please process the requests before clearing the patient "
                              "for discharge."),
               ui::vbInformation);
    m_valid = false;
    Unload();
    return;
  }
  if (gClientName == QLatin1String("KOV")) {
    // The site's clearances pass one access-code gate; the user it accepts is the one recorded.
    ui::OpenForm(QStringLiteral("frmPassCode"));
    // Without an accepted user the list stays open, and m_valid is still the false set by
    // Form_Load.
    if (gValidatedUserID.trimmed().isEmpty()) return;
  }
  m_valid = true;
  Unload();
}

void frmDischargeNotice::cmdClose_Click() {
  // Closing also empties the number, which may remain from a choice that did not pass the
  // access-code gate.
  m_idNum.clear();
  m_valid = false;
  Unload();
}

KAVDELL_REGISTER_FORM(frmDischargeNotice)
