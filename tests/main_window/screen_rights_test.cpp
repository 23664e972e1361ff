// The screens that save money ask their own right on every road that leads to them: the main
// window's items, the nurse-request list, the patient and result lists, a plain showing.
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <map>

#include "core/form_rights.h"
#include "inpatient_requests/frmCommunication.h"
#include "inpatient_requests/frmRequest.h"
#include "main_window_fixture.h"
#include "platform/ui/input.h"
#include "platform/ui/flexgrid.h"
#include "support/form_stand_in.h"

namespace {

using mwtest::MainWindowTest;
using mwtest::expectAccessDenied;

struct Screen {
  const char* form;
  const char* right;
};
constexpr Screen kScreens[] = {
    {"frmAssessment", "1"},  {"frmOutRequest", "2"},      {"frmRequest", "3"},         {"frmCancel", "8"},
    {"frmListAssessment", "18"}, {"frmReceivableRequest", "20"}, {"frmReceivableEntry", "20"},
};

// A screen of the test's own under a money screen's name: only the gate decides whether it loads.
template <int I>
struct StandIn : ui::Form {
  StandIn() : ui::Form(QString::fromLatin1(kScreens[I].form)) {}
};

enum class Road { OpenModal, OpenModeless, PlainShow };

template <int I>
void checkScreen(const std::function<void(const QString&, const QString&)>& setRights) {
  const Screen& s = kScreens[I];
  const QString name = QString::fromLatin1(s.form), right = QString::fromLatin1(s.right);
  SCOPED_TRACE(s.form);
  testsupport::FormStandIn<StandIn<I>> standIn(name);
  EXPECT_EQ(formrights::RightOf(name), right);
  QString allBut;
  for (int r = 1; r <= 20; ++r)
    if (QString::number(r) != right) allBut += "|" + QString::number(r);
  for (Road road : {Road::OpenModal, Road::OpenModeless, Road::PlainShow}) {
    SCOPED_TRACE(int(road));
    for (bool held : {false, true}) {
      setRights("1003", held ? QStringLiteral("|10|") + right : allBut);
      ui::Form& screen = *ui::formByName(name);
      if (!held) expectAccessDenied();
      if (held && road == Road::OpenModal) ui::script().expectModal(name, [](ui::Form& f) { f.Unload(); });
      switch (road) {
        case Road::OpenModal: ui::OpenForm(name, ui::Showing::Modal); break;
        case Road::OpenModeless: ui::OpenForm(name, ui::Showing::Modeless); break;
        case Road::PlainShow: screen.show(); break;
      }
      QCoreApplication::processEvents();
      ui::script().finish();
      if (held && road != Road::OpenModal) {
        EXPECT_TRUE(screen.IsLoaded());
        EXPECT_TRUE(screen.isVisible());
      }
      if (!held) {
        EXPECT_FALSE(screen.IsLoaded());
        EXPECT_FALSE(screen.isVisible());
      }
      screen.Unload();
    }
  }
}

template <int... I>
void checkScreens(std::integer_sequence<int, I...>, const std::function<void(const QString&, const QString&)>& setRights) {
  (checkScreen<I>(setRights), ...);
}

TEST_F(MainWindowTest, EveryMoneyScreenAsksItsRightWhicheverRoadOpensIt) {
  ASSERT_TRUE(restart(testsupport::kClerk));
  checkScreens(std::make_integer_sequence<int, int(std::size(kScreens))>(),
               [this](const QString& employee, const QString& rights) { setRights(employee, rights); });
}

// The clerk may open the nurse-request list (F1 is open to all), but taking a request up into the
// request screen asks that screen's right: nothing is posted under her name.
TEST_F(MainWindowTest, TakingUpANurseRequestAsksTheRequestScreensRight) {
  struct Case {
    testsupport::DemoUser user;
    bool reaches;
  };
  for (const Case& c : {Case{testsupport::kClerk, false}, Case{testsupport::kTherapist, true}}) {
    SCOPED_TRACE(c.user.userId);
    ASSERT_TRUE(restart(c.user));
    gClientName = QStringLiteral("LOMP");
    main().mnuPending->trigger();
    auto& list = ui::form<frmCommunication>();
    ASSERT_TRUE(list.IsLoaded());
    ui::FlexGrid& grid = *list.mfgrdPatient;
    int row = -1;
    for (int r = 1; r < grid.Rows(); ++r)
      if (grid.TextMatrix(r, frmCommunication::kRequestCode) == "NC-000202") row = r;
    ASSERT_GT(row, 0);
    grid.setCurrentCell(row - 1, 0);
    if (!c.reaches) expectAccessDenied();
    QTest::mouseClick(list.cmdChoose, Qt::LeftButton);
    ui::script().finish();
    auto& request = ui::form<frmRequest>();
    EXPECT_EQ(request.IsLoaded(), c.reaches);
    EXPECT_EQ(request.isVisible(), c.reaches);
    // The list stays for a refused hand-over and closes for a taken one.
    EXPECT_EQ(list.IsLoaded(), !c.reaches);
    if (!c.reaches) {
      EXPECT_FALSE(request.cmdSave->isVisible());
    }
    request.Unload();
    list.Unload();
  }
}

// Every text box whose text is saved into a column takes no more characters than the column
// holds: each row of the form table is checked against the column's declared length, and a few
// lengths are pinned so that a table pointing at the wrong column is caught.
TEST_F(MainWindowTest, SavedTextBoxesTakeNoMoreThanTheirColumns) {
  const std::map<std::pair<QString, QString>, int> pinned = {
      {{"frmAddWalkIn", "txtLastName"}, 50},    {{"frmPatients", "txtLastName"}, 50},   {{"frmCancel", "txtReason"}, 200},
      {{"frmCancelResult", "txtReason"}, 500},  {{"frmNebulization", "txtRemarks"}, 200}, {{"frmResultVer1", "txtEntry_0"}, 60},
      {{"frmResultVer3", "txtCaseNum"}, 20},    {{"frmProgSettings", "txtDescription"}, 100},
  };
  const QList<formrights::SavedBox> rows = formrights::SavedBoxList();
  int pinnedSeen = 0;
  for (const formrights::SavedBox& row : rows) {
    SCOPED_TRACE((row.form + QLatin1Char(' ') + row.box).toStdString());
    const int length = ui::TextColumnLength(*gConn, row.table, row.column);
    ASSERT_GT(length, 0);
    if (auto it = pinned.find({row.form, row.box}); it != pinned.end()) {
      EXPECT_EQ(length, it->second);
      ++pinnedSeen;
    }
    ui::Form* form = ui::formByName(row.form);
    ASSERT_NE(form, nullptr);
    auto* box = form->findChild<QLineEdit*>(row.box);
    ASSERT_NE(box, nullptr);
    box->setMaxLength(32767);
    formrights::FitBoxes(*form);
    EXPECT_EQ(box->maxLength(), length);
    box->setEnabled(true);
    box->setReadOnly(false);
    box->clear();
    QTest::keyClicks(box, QString(length + 20, QLatin1Char('A')));
    EXPECT_EQ(box->text().size(), length);
  }
  EXPECT_EQ(pinnedSeen, int(pinned.size()));
}

}  // namespace
