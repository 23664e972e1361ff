// Tab in a multi-line box moves on to the next control, as in every other box, and types nothing:
// on every form whose multi-line box the user can reach, with the box as the form opens it for
// typing. The program is worked by keyboard.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "site_results/site_results_fixture.h"

namespace {

using resultstest::kAbgRequest;

struct BoxCase {
  const char* form;
  const char* site;
  const char* box;
  const char* next;     // the control Tab moves to
  const char* editing;  // the button that makes the box editable; "" when it is at once
};
const BoxCase kBoxes[] = {
    {"frmABGResult_VUQ", "VUQ", "txtResult", "cmdSave2", ""},
    {"frmVBG_VUQ", "VUQ", "txtResult", "cmdSave2", ""},
    {"frmResult_KOV", "KOV", "txtResult", "cmdSave", ""},
    {"frmResult_ZELT", "ZELT", "txtResult", "cmdSave", ""},
    {"frmResult_RAB", "ZELT", "txtResult", "cmdSave", ""},
    {"frmResult_BRIK", "BRIK", "txtResult", "txtUserName", ""},
    {"frmResult_NOZAV", "NOZAV", "txtResult", "txtUserName", ""},
    {"frmResultVer1", "YAL", "txtResult", "cmdListInterpretations", ""},
    {"frmResultVer2", "GORVE", "txtResult", "cmdListInterpretations", ""},
    {"frmABGResult", "QASLEN", "txtInterpretation", "txtUserName", ""},
    {"frmPrecautions", "KOV", "txtPrecautions", "cmdBtn_1", "cmdBtn_1"},
    {"frmClearPatient", "KOV", "txtClearRemarks", "cmdSave", ""},
    {"frmUserLogs", "KOV", "txtActivities", "cmdClear", ""},
    {"frmStatForm", "KOV", "txtRemarks", "cmdSave", ""},
};
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.form; }

class TabKey : public siteresultstest::SiteResultsTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(TabKey, TabMovesOnFromTheMultiLineBoxAndTypesNothing) {
  const BoxCase& c = GetParam();
  setSite(QString::fromLatin1(c.site));
  ui::Form* form = ui::formByName(QString::fromLatin1(c.form));
  ASSERT_NE(form, nullptr);
  // a waiting request for the result forms, an admission for the patient's forms
  form->setProperty("PatHospNum", "100233");
  form->setProperty("PatIdNum", "240103");
  form->setProperty("PatRequestNum", kAbgRequest);
  form->setProperty("ShowRecord", false);
  form->setProperty("IDNum", "240107");
  bool driven = false;
  ui::script().expectModal(QString::fromLatin1(c.form), [&](ui::Form& f) {
    driven = true;
    QApplication::setActiveWindow(&f);
    auto* box = f.findChild<QAbstractScrollArea*>(QLatin1String(c.box));
    ASSERT_NE(box, nullptr);
    if (*c.editing) f.findChild<QPushButton*>(QLatin1String(c.editing))->click();
    for (QWidget* w = box; w; w = w->parentWidget())
      if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr)) tabs->setCurrentWidget(w);
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(box->hasFocus());
    const QString before = box->property("plainText").toString();
    QTest::keyClicks(QApplication::focusWidget(), "AB");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->objectName(), QLatin1String(c.next));
    const bool editable = !box->property("readOnly").toBool();
    EXPECT_EQ(box->property("plainText").toString(), editable ? before + "AB" : before) << "no Tab character";
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), box) << "Shift+Tab comes back";
    box->setProperty("plainText", before);  // leaves without the close question
    f.Unload();
  });
  form->ShowModal();
  EXPECT_TRUE(driven);
}

INSTANTIATE_TEST_SUITE_P(Forms, TabKey, ::testing::ValuesIn(kBoxes),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.form); });

}  // namespace
