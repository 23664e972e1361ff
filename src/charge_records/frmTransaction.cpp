/*
 * Lists request transactions by patient name and prints the request form of the chosen row, then
 * marks that request as printed. ShowList fills the grid and resets the choice; a move to a row, a
 * double click or Enter sets chosen_, and Label2_Click prints only when both listed_ and chosen_
 * hold. While ShowList works, filling_ keeps the grid's own cell changes from counting as the
 * user's choice. Unloading drops the rows and both flags, and Form_Load lists again.
 */
#include "charge_records/frmTransaction.h"

#include <QKeyEvent>
#include <QToolButton>

#include "charge_records/label_button.h"
#include "charge_records/request_transaction_list.h"
#include "core/globals.h"
#include "core/report_runner.h"
#include "components/current_user.h"
#include "platform/components/key_press.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmTransaction.h"
#include "platform/db/statement.h"

namespace {

const QString kSelect = QStringLiteral("Can't Print Request Form. Please Select Patient.");

// Works on a copy of the label's palette and replaces one role, so its other colours stay as they
// were.
void swatch(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, colour);
  label->setPalette(palette);
}

}  // namespace

frmTransaction::frmTransaction() : ui::Form(QStringLiteral("frmTransaction")), ui_(std::make_unique<Ui::frmTransaction>()) {
  ui_->setupUi(this);
  setWindowTitle(QString());
  txtTextSearch = ui_->txtTextSearch;
  grdList = ui_->grdList;
  tlbbtnSearch = ui_->tlbbtnSearch;
  ToolbarButton2 = ui_->ToolbarButton2;
  Label2 = ui_->Label2;
  Label3 = ui_->Label3;
  Label5 = ui_->Label5;

  // The legend takes the cash colour and the two pictures from the functions shared with the list,
  // so it cannot drift from them; the out-patient colour is written out here.
  swatch(ui_->shpCash, charge_records::CashRowColour());
  swatch(ui_->shpOut, QColor(192, 192, 255));
  ui_->imgProcessed->setPixmap(charge_records::PrintedPicture(2).pixmap(14, 14));
  ui_->imgUnprocessed->setPixmap(charge_records::PrintedPicture(1).pixmap(14, 14));
  tlbbtnSearch->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  tlbbtnSearch->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ToolbarButton2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  ToolbarButton2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

  new charge_records::LabelButton(Label2, [this] { Label2_Click(); });
  if (gKeyPress) gKeyPress->AllUppers(txtTextSearch);
  txtTextSearch->installEventFilter(this);
  // The window opens ready for the name; a key typed in the list would print its row.
  txtTextSearch->setFocus();
  ui::connectHandler(tlbbtnSearch, &QToolButton::clicked, this, [this] { ShowList(); });
  ui::connectHandler(ToolbarButton2, &QToolButton::clicked, this, [this] { Unload(); });
  // Only a deliberate choice prints: a double click or Enter on a row.
  ui::connectHandler(grdList, &ui::FlexGrid::rowChosen, this, [this](int) {
    // Set here as well, because choosing the row that is already current changes no cell and the
    // handler below would not run.
    chosen_ = true;
    Label2_Click();
  });
  connect(grdList, &QTableWidget::currentCellChanged, this, [this](int row) {
    // A row of -1 means that no cell is current, which is no choice.
    if (!filling_ && row >= 0) chosen_ = true;
  });
  resize(1000, 560);
}

frmTransaction::~frmTransaction() = default;

void frmTransaction::Form_Load() {
  txtTextSearch->clear();
  ShowList();
}

// The list of a common surname holds many rows, and a cursor on the rest: a closed window keeps
// none of them, as each load lists afresh.
void frmTransaction::Form_Unload(bool&) {
  ui::UnbindRecordset(*grdList);
  // With the rows gone, an earlier choice must not let Label2_Click through.
  listed_ = chosen_ = false;
}

void frmTransaction::ShowList() {
  filling_ = true;
  const int rows = charge_records::ShowTransactions(*grdList, QStringLiteral("Clinical_area..spPulmo_RequestTransaction"),
                                                    txtTextSearch->text(), {250, 1, 1000, 1000, 2500, 800, 2500, 1, 1000}, kSlip,
                                                    kPrinted);
  // An empty search leaves listed_ and chosen_ as they were; the "0" in EmptySearch is what makes
  // Label2_Click refuse afterwards.
  if (rows == 0) {
    filling_ = false;
    EmptySearch = QStringLiteral("0");
    ui::MsgBox(QStringLiteral("No Patient Found."), ui::vbInformation, QStringLiteral("Message"));
    return;
  }
  // Leaves no cell current, so that a click on any row, the first included, is a change and counts
  // as a choice. It is done while filling_ is still set.
  grdList->setCurrentCell(-1, -1);
  EmptySearch.clear();
  listed_ = true;
  chosen_ = false;
  filling_ = false;
}

void frmTransaction::Label2_Click() {
  if (!listed_ || !chosen_) {
    ui::MsgBox(kSelect, ui::vbInformation, QStringLiteral("Message"));
    return;
  }
  const int row = grdList->Row();
  const QString hospNum = grdList->TextMatrix(row, kHospNum);
  const QString slip = grdList->TextMatrix(row, kSlip);
  // The number is needed both as a report parameter and to find the row to mark.
  if (hospNum.isEmpty()) {
    ui::MsgBox(QStringLiteral("No Patient Found."), ui::vbInformation, QStringLiteral("Message Alert"));
    return;
  }
  if (EmptySearch == QLatin1String("0")) {
    ui::MsgBox(kSelect, ui::vbInformation, QStringLiteral("Message"));
    return;
  }
  const QString user = gCurrentUser ? gCurrentUser->employeename() : QString();
  if (!modMain::Open_Report(modMain::ProgramPath(QStringLiteral("\\Reports\\RequestForm.rpt")), QStringLiteral("Clinical_Area"),
                            {gDeptCode, hospNum, slip, user}))
    return;
  modMain::Show_Report(false, QStringLiteral("Request Form"), false);
  // Decides both the table and the column of the update: a receipt is marked in the cash
  // assessments by Ornumber, any other slip in tbPulmoMaster by Refnum. Rows already marked are
  // passed over, so printing again changes nothing. This point is reached only if the report
  // opened.
  const bool receipt = charge_records::IsReceipt(slip);
  CurrentUserConnection().Execute(
      db::Sql(QStringLiteral("Update %1 set Printed = 'Y' where HospNum = %2 and %3 = %4 and isnull(Printed,'') = '' "),
        db::SqlText::Trusted(receipt ? QStringLiteral("Billing..tbcashAssessment") : QStringLiteral("Clinical_Area..tbPulmoMaster")), hospNum, db::SqlText::Trusted(receipt ? QStringLiteral("Ornumber") : QStringLiteral("Refnum")), slip));
}

bool frmTransaction::eventFilter(QObject* watched, QEvent* event) {
  // SearchBoxKey decides which keys it handles, with ShowList as the search to run; a key it
  // reports as handled stops here.
  if (watched == txtTextSearch && charge_records::SearchBoxKey(event, txtTextSearch, grdList, [this] { ShowList(); })) return true;
  return ui::Form::eventFilter(watched, event);
}

KAVDELL_REGISTER_FORM(frmTransaction)
