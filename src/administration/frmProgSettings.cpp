/*
 * Lists the program's access items and lets the user add one or change one's description and
 * status. A search fills the grid, a click copies a row into the item boxes, and Add or Edit opens
 * those boxes for typing until Save sends them to the database and searches again. The enabled
 * state of cmdSave doubles as the mark of an add or edit in progress, and the text of txtCode
 * decides at save time which of the two it is.
 */
#include "administration/frmProgSettings.h"

#include "administration/admin_forms.h"
#include "core/globals.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/grid_binding.h"
#include "platform/ui/handler.h"
#include "platform/ui/msgbox.h"
#include "ui_frmProgSettings.h"
#include "platform/db/statement.h"

namespace {
// Stands in the code box while an added item has no ID yet. cmdSave_Click recognises an add by
// this text alone, and cmdEdit_Click refuses it.
const QString kNewCode = QStringLiteral("(NEW)");
// The description column is wide enough for the longest demo description.
const std::initializer_list<int> kWidths = {200, 1000, 3800, 1000};
}

frmProgSettings::frmProgSettings() : ui::Form(QStringLiteral("frmProgSettings")), ui_(std::make_unique<Ui::frmProgSettings>()) {
  ui_->setupUi(this);
  Frame1 = ui_->Frame1;
  Label1 = ui_->Label1;
  Frame2 = ui_->Frame2;
  txtSearchText = ui_->txtSearchText;
  cmdSearch = ui_->cmdSearch;
  grdAccess = ui_->grdAccess;
  fmeProperties = ui_->fmeProperties;
  txtCode = ui_->txtCode;
  txtDescription = ui_->txtDescription;
  chkStatus = ui_->chkStatus;
  cmdAdd = ui_->cmdAdd;
  cmdSave = ui_->cmdSave;
  cmdEdit = ui_->cmdEdit;
  cmdClose = ui_->cmdClose;

  ui::connectHandler(cmdSearch, &QPushButton::clicked, this, &frmProgSettings::cmdSearch_Click);
  ui::connectHandler(grdAccess, &QTableWidget::cellClicked, this, &frmProgSettings::grdAccess_Click);
  ui::connectHandler(cmdAdd, &QPushButton::clicked, this, &frmProgSettings::cmdAdd_Click);
  ui::connectHandler(cmdEdit, &QPushButton::clicked, this, &frmProgSettings::cmdEdit_Click);
  ui::connectHandler(cmdSave, &QPushButton::clicked, this, &frmProgSettings::cmdSave_Click);
  ui::connectHandler(cmdClose, &QPushButton::clicked, this, &frmProgSettings::cmdClose_Click);
}

frmProgSettings::~frmProgSettings() = default;

void frmProgSettings::Form_Load() {
  txtSearchText->clear();
  Clear_Properties();
  txtCode->clear();
  Search_Access();
  cmdSave->setEnabled(false);
  // The item boxes stay closed to typing until Add or Edit opens them; grid clicks still fill
  // them, since setting text does not need an enabled frame.
  fmeProperties->setEnabled(false);
  cmdAdd->setEnabled(true);
  // Edit changes the item shown; with none shown there is nothing to edit.
  cmdEdit->setEnabled(false);
  admin::Log(QStringLiteral("Open Program Access Settings Form; "));
}

void frmProgSettings::Form_Unload(bool&) { admin::Log(QStringLiteral("Exit Program Access Settings Form; ")); }

void frmProgSettings::cmdSearch_Click() { Search_Access(); }

// Searches by the trimmed text. The grid is cleared only once the result is known to have rows, so
// a search that finds nothing leaves the earlier list standing.
void frmProgSettings::Search_Access() {
  db::Recordset rs = CurrentUserConnection().Execute(db::Sql(QStringLiteral("CLINICAL_AREA..spPulmo_SearchProgramAccess %1"), txtSearchText->text().trimmed()));
  if (!rs.Eof()) {
    Format_AccessGrid();
    ui::BindRecordset(*grdAccess, rs);
    grdAccess->setTextMatrix(0, 0, QString());
    admin::SetColWidths(*grdAccess, kWidths);
  }
  rs.Close();
}

void frmProgSettings::Format_AccessGrid() {
  grdAccess->Clear();
  admin::SetColWidths(*grdAccess, kWidths);
}

void frmProgSettings::grdAccess_Click() {
  const int row = grdAccess->Row();
  // The header row and rows without a code are no items, so a click there leaves the boxes as they
  // are.
  if (row < grdAccess->FixedRows() || grdAccess->TextMatrix(row, 1).trimmed().isEmpty()) return;
  txtCode->setText(grdAccess->TextMatrix(row, 1).trimmed());
  txtDescription->setText(grdAccess->TextMatrix(row, 2));
  // Status "A" ticks the box; whatever else the column holds shows as unticked, and a save then
  // writes it as "I".
  chkStatus->setChecked(grdAccess->TextMatrix(row, 3).trimmed() == QLatin1String("A"));
  // During an add or edit Save is enabled, and a click on the grid must not bring Edit back in the
  // middle of it.
  if (!cmdSave->isEnabled()) cmdEdit->setEnabled(true);
}

// Leaves the status ticked, so an added item starts as active unless the user unticks it.
void frmProgSettings::Clear_Properties() {
  txtCode->clear();
  txtDescription->clear();
  chkStatus->setChecked(true);
}

void frmProgSettings::cmdAdd_Click() {
  Clear_Properties();
  fmeProperties->setEnabled(true);
  cmdEdit->setEnabled(false);
  cmdAdd->setEnabled(false);
  cmdSave->setEnabled(true);
  // Has to follow Clear_Properties, which empties the code box and would wipe the marker.
  txtCode->setText(kNewCode);
  txtDescription->setFocus();
  admin::Log(QStringLiteral("Click Add; "));
}

void frmProgSettings::cmdEdit_Click() {
  if (txtCode->text().trimmed().isEmpty() || txtCode->text().trimmed() == kNewCode) return;
  fmeProperties->setEnabled(true);
  cmdSave->setEnabled(true);
  cmdEdit->setEnabled(false);
  cmdAdd->setEnabled(false);
  txtDescription->setFocus();
  admin::Log(QStringLiteral("Click Edit; "));
}

void frmProgSettings::cmdSave_Click() {
  if (!cmdSave->isEnabled()) return;
  const QString code = txtCode->text().trimmed();
  // An add goes out as mode "A" with ID "0". A change to item 12 goes out as mode "B" with ID
  // "12".
  const bool adding = code == kNewCode;
  const QString mode = adding ? QStringLiteral("A") : QStringLiteral("B");
  const QString id = adding ? QStringLiteral("0") : code;
  const QString status = chkStatus->isChecked() ? QStringLiteral("A") : QStringLiteral("I");
  db::Recordset rs = CurrentUserConnection().Execute(db::Sql(QStringLiteral("CLINICAL_AREA..spPulmo_SaveProgramSettings %1,%2,%3,%4"), mode, id, txtDescription->text(), status));
  // The code box shows the ID the item was given, so a later Edit changes this item.
  if (rs.IsOpen() && !rs.Eof()) txtCode->setText(rs["ItemID"].Text().trimmed());
  rs.Close();
  ui::MsgBox(QStringLiteral("Record Successfully Added"), ui::vbInformation);
  admin::Log(QStringLiteral("Click Save; "));
  Search_Access();
  cmdSave->setEnabled(false);
  cmdEdit->setEnabled(true);
  cmdAdd->setEnabled(true);
}

void frmProgSettings::cmdClose_Click() {
  admin::Log(QStringLiteral("Click Close; "));
  Unload();
}

KAVDELL_REGISTER_FORM(frmProgSettings)
