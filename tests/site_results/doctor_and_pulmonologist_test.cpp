// The doctor and pulmonologist boxes as every member of the result-form family has them: the
// doctor box selects its name whenever it takes the focus, so what is typed replaces it; and the
// forms that save only a pulmonologist chosen from the list say so when a name was typed by hand.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "site_results/site_results_fixture.h"

namespace {

using resultstest::kAbgRequest;

struct Member {
  const char* form;
  const char* site;
};
// Members of each kind: the site forms' frame, the first and second generation, the generic ones.
const Member kMembers[] = {
    {"frmResult_ZELT", "ZELT"}, {"frmResult_KOV", "KOV"},         {"frmResult_RAB", "ZELT"},   {"frmResult_BRIK", "BRIK"},
    {"frmResult_NOZAV", "NOZAV"}, {"frmResult_TUPIR", "TUPIR"}, {"frmABGResult_VUQ", "VUQ"}, {"frmResult", "KOV"},
    {"frmResultVer3", "KOV"},
};
void PrintTo(const Member& m, std::ostream* os) { *os << m.form; }

class DoctorBox : public siteresultstest::SiteResultsTest, public ::testing::WithParamInterface<Member> {
 protected:
  // Request 30031 of LIM's patient, waiting for its result.
  void openLimRequest(std::function<void(results::ResultForm&)> drive) {
    setSite(QString::fromLatin1(GetParam().site));
    open<results::ResultForm>(QString::fromLatin1(GetParam().form), "100238", "240105", "30031", false, [&](results::ResultForm& f) {
      QApplication::setActiveWindow(&f);
      ASSERT_TRUE(f.isActiveWindow());
      ASSERT_EQ(f.txtDoctor->text(), "LIM, GRACE CHUA");
      drive(f);
    });
  }
  // Types a doctor's code and Enter: the look-up finds the code alone, without its list.
  static void typeRamirez(results::ResultForm& f) {
    QTest::keyClicks(f.txtDoctor, "d0101");
    QTest::keyClick(f.txtDoctor, Qt::Key_Return);
    EXPECT_EQ(f.txtDoctor->text(), "RAMIREZ, JOSE MERCADO");
    EXPECT_EQ(f.DoctorCode(), "D0101");
  }
};

TEST_P(DoctorBox, AClickSelectsTheNameAndTypingReplacesIt) {
  openLimRequest([](results::ResultForm& f) {
    f.txtPulmonologist->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(f.txtDoctor, Qt::LeftButton, {}, QPoint(4, f.txtDoctor->height() / 2));
    ASSERT_TRUE(f.txtDoctor->hasFocus());
    EXPECT_EQ(f.txtDoctor->selectedText(), "LIM, GRACE CHUA");
    typeRamirez(f);

    // once it has the focus, a click places the caret as in any box
    QTest::mouseClick(f.txtDoctor, Qt::LeftButton, {}, QPoint(f.txtDoctor->width() - 4, f.txtDoctor->height() / 2));
    EXPECT_FALSE(f.txtDoctor->hasSelectedText());
  });
}

TEST_P(DoctorBox, TheKeyboardAndTheProgramFocusSelectItToo) {
  openLimRequest([](results::ResultForm& f) {
    for (Qt::FocusReason reason : {Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::OtherFocusReason}) {
      f.txtPulmonologist->setFocus(Qt::OtherFocusReason);
      f.txtDoctor->setFocus(reason);
      EXPECT_EQ(f.txtDoctor->selectedText(), f.txtDoctor->text()) << reason;
    }
    typeRamirez(f);
  });
}

INSTANTIATE_TEST_SUITE_P(Members, DoctorBox, ::testing::ValuesIn(kMembers),
                         [](const ::testing::TestParamInfo<Member>& info) { return std::string(info.param.form); });

// Each form that refuses a pulmonologist not chosen from the list: its own message for an empty
// box, the family's for a name typed by hand.
struct PulmonologistCase {
  const char* form;
  const char* site;
  bool print;
  const char* blankMessage;
  const char* title;  // "" : the program's title
  int icon;
  bool focusesTheBox;
};
const PulmonologistCase kChecks[] = {
    {"frmResult_ZELT", "ZELT", false, "Please enter pulmonologist", "", ui::vbCritical, false},
    {"frmResult_ZELT", "ZELT", true, "Please enter pulmonologist", "", ui::vbCritical, false},
    {"frmResult_KOV", "KOV", false, "Please enter pulmonologist", "", ui::vbCritical, false},
    {"frmResult_KOV", "KOV", true, "Please enter Pulmonologist", "", ui::vbCritical, false},
    {"frmResult_RAB", "ZELT", false, "Please enter pulmonologist", "", ui::vbCritical, false},
    {"frmResult_RAB", "ZELT", true, "Please enter pulmonologist", "", ui::vbCritical, false},
    {"frmResult_BRIK", "BRIK", false, "Pulmonologist is empty!", "Message", ui::vbInformation, true},
    {"frmResult_BRIK", "BRIK", true, "Pulmonologist is empty!", "Message", ui::vbInformation, true},
    {"frmResult_NOZAV", "NOZAV", false, "Pulmonologist is empty!", "Message", ui::vbInformation, true},
    {"frmResult_NOZAV", "NOZAV", true, "Pulmonologist is empty!", "Message", ui::vbInformation, true},
};
void PrintTo(const PulmonologistCase& c, std::ostream* os) { *os << c.form << (c.print ? " Print" : " Save"); }
const QString kPickFromTheList = QStringLiteral("Please pick the pulmonologist from the list (the ... button beside the box).");

class PulmonologistCheck : public siteresultstest::SiteResultsTest, public ::testing::WithParamInterface<PulmonologistCase> {};

TEST_P(PulmonologistCheck, ABlankBoxAndANameTypedByHandAreToldApart) {
  const PulmonologistCase& c = GetParam();
  setSite(QString::fromLatin1(c.site));
  const QString title = *c.title ? QString::fromLatin1(c.title) : ui::AppTitle();
  struct Entry {
    const char* name;
    std::function<void(results::ResultForm&)> fill;
    QString message;
  };
  const Entry entries[] = {
      {"blank", [](results::ResultForm& f) { f.txtPulmonologist->setText("  "); }, QString::fromLatin1(c.blankMessage)},
      {"typed", [](results::ResultForm& f) { QTest::keyClicks(f.txtPulmonologist, "RAMIREZ"); }, kPickFromTheList},
      {"chosen, then typed over",
       [](results::ResultForm& f) {
         choosePulmonologist(f);
         f.txtPulmonologist->setFocus();
         f.txtPulmonologist->end(false);
         QTest::keyClick(f.txtPulmonologist, Qt::Key_Backspace);
       },
       kPickFromTheList},
  };
  Spy spy;
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    open<results::ResultForm>(QString::fromLatin1(c.form), "100233", "240103", kAbgRequest, false, [&](results::ResultForm& f) {
      QApplication::setActiveWindow(&f);
      e.fill(f);
      ui::script().expectMsgBox(e.message, title, ui::vbOK, c.icon);
      (c.print ? f.cmdPrint : f.cmdSave)->click();
      EXPECT_TRUE(f.IsLoaded());
      if (c.focusesTheBox) {
        EXPECT_EQ(f.focusWidget(), f.txtPulmonologist);
      }
    });
  }
  EXPECT_EQ(spy.calls, 0);
  EXPECT_EQ(stored("RequestNum", kAbgRequest), "<no row>");
}

INSTANTIATE_TEST_SUITE_P(Forms, PulmonologistCheck, ::testing::ValuesIn(kChecks),
                         [](const ::testing::TestParamInfo<PulmonologistCase>& info) {
                           return std::string(info.param.form) + (info.param.print ? "_Print" : "_Save");
                         });

}  // namespace
