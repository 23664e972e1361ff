/*
 * Lists audit entries between two picked days in a two-column tree. cmdPrint_Click, despite its
 * name, runs the search: it empties the tree, sets up the columns and has Load_Trails turn each
 * record into a TrailItem. A click on a header flips m_sortOrder and sorts the items already
 * loaded, without another query.
 */
#include "administration/frmTrails.h"

#include <QHeaderView>
#include <QTreeWidgetItem>

#include "core/globals.h"
#include "platform/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/quote.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/handler.h"
#include "ui_frmTrails.h"
#include "platform/db/statement.h"

namespace {

// A row of the list; its date column sorts by the moment, not by the text shown.
class TrailItem : public QTreeWidgetItem {
 public:
  TrailItem(const QDateTime& at, const QString& shown, const QString& remarks) : QTreeWidgetItem({shown, remarks}) {
    // The moment is kept under UserRole beside the shown text, so sorting never has to parse the
    // text back into a date.
    setData(0, Qt::UserRole, at);
  }
  // The tree calls this for each comparison while sorting. As text, 02/01/2026 would come before
  // 12/31/2025; compared by moment it comes after. Other columns keep the default comparison, and
  // an item outside a tree is compared by its date.
  bool operator<(const QTreeWidgetItem& other) const override {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (column == 0) return data(0, Qt::UserRole).toDateTime() < other.data(0, Qt::UserRole).toDateTime();
    return QTreeWidgetItem::operator<(other);
  }
};

}  // namespace

frmTrails::frmTrails() : ui::Form(QStringLiteral("frmTrails")), ui_(std::make_unique<Ui::frmTrails>()) {
  ui_->setupUi(this);
  vkFrame2 = ui_->vkFrame2;
  vkLabel2 = ui_->vkLabel2;
  txtUserID = ui_->txtUserID;
  vkLabel1 = ui_->vkLabel1;
  dptStart = ui_->dptStart;
  dptEnd = ui_->dptEnd;
  cmdPrint = ui_->cmdPrint;
  vkFrame1 = ui_->vkFrame1;
  ListView1 = ui_->ListView1;
  ListView1->setColumnCount(0);
  ListView1->setHeaderLabels({});
  ListView1->header()->setSectionsClickable(true);
  ListView1->header()->setSortIndicatorShown(true);
  ListView1->header()->setStretchLastSection(false);

  ui::connectHandler(cmdPrint, &QPushButton::clicked, this, &frmTrails::cmdPrint_Click);
  ui::connectHandler(ListView1->header(), &QHeaderView::sectionClicked, this, &frmTrails::ListView1_ColumnClick);
}

frmTrails::~frmTrails() = default;

void frmTrails::Form_Load() {
  const QDate today = clk::workstationNow().date();
  dptStart->setDate(today);
  dptEnd->setDate(today);
  ListView1->clear();
  ListView1->setColumnCount(0);
  // The first header click flips this before sorting, so it sorts descending: on the date column,
  // newest first.
  m_sortOrder = Qt::AscendingOrder;
}

void frmTrails::cmdPrint_Click() {
  ListView1->clear();
  // The columns must exist before their widths are set, because Form_Load leaves the tree with
  // none.
  ListView1->setColumnCount(2);
  ListView1->setHeaderLabels({QStringLiteral("Trans. Date #"), QStringLiteral("Remarks #")});
  ListView1->setColumnWidth(0, 3000 / ui::TwipsPerPixel);
  ListView1->setColumnWidth(1, 10000 / ui::TwipsPerPixel);
  Load_Trails();
}

void frmTrails::Load_Trails() {
  // One fixed date form, whatever the workstation's settings.
  const QString from = db::UsDateText(dptStart->date()), to = db::UsDateText(dptEnd->date());
  db::Recordset rs = CurrentUserConnection().Execute(db::Sql(QStringLiteral("Clinical_area..LoadUserLogs %1,%2,'PA',%3"), from, to, txtUserID->text().trimmed()));
  QList<QTreeWidgetItem*> items;
  for (; !rs.Eof(); rs.MoveNext()) {
    const db::Field when = rs["transdate"];
    items << new TrailItem(when.Value().toDateTime(), when.Text(), rs["Remarks"].Text());
  }
  rs.Close();
  // From here the tree owns the items, and its clear() at the next search deletes them.
  ListView1->addTopLevelItems(items);
}

// One order serves both columns, so a click on another header flips it too: dates sorted
// descending, then a click on the remarks, gives remarks ascending.
void frmTrails::ListView1_ColumnClick(int column) {
  m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  ListView1->sortItems(column, m_sortOrder);
  ListView1->header()->setSortIndicator(column, m_sortOrder);
}

KAVDELL_REGISTER_FORM(frmTrails)
