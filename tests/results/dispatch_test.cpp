// Which result form a request opens, by site and form type, from the work list and from the
// result list; how the opener hands a request over; and the search texts' name splits.
#include <gtest/gtest.h>

#include <QDynamicPropertyChangeEvent>
#include <QPushButton>

#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "results/result_dispatch.h"
#include "support/form_stand_in.h"

namespace {

using results::ResultFormChoice;

// Shared by the tables for waiting and stored requests. The two flags are compared only where a
// form is named.
struct Case {
  const char* site;
  const char* type;
  const char* form;  // nullptr: nothing opens
  bool showRecord;
  bool hidePrintOnly;
};

// Taking the array by reference keeps its length, so the loop covers all rows, and the function
// pointer lets both choosers go through the same checks.
template <size_t N>
void expectChoices(const Case (&cases)[N], std::optional<ResultFormChoice> (*choose)(const QString&, const QString&)) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.site) + "/'" + c.type + "'");
    const auto got = choose(QString::fromLatin1(c.site), QString::fromLatin1(c.type));
    if (!c.form) {
      // The streamed text is evaluated only when the check fails, that is when a choice exists, so
      // reading the form's name from it is valid.
      EXPECT_FALSE(got.has_value()) << got->form.toStdString();
      continue;
    }
    // Ends this helper before an empty optional could be dereferenced in the next line.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, (ResultFormChoice{QString::fromLatin1(c.form), c.showRecord, c.hidePrintOnly}));
  }
}

TEST(ResultDispatch, AWaitingRequestOpensTheFormOfItsSiteAndType) {
  // The KOV rows show how the inputs are compared: " A " works like A, while a lower-case a opens
  // nothing, and the site kov is accepted as KOV. Type B at BRIK and NOZAV opens with ShowRecord
  // set and Print Only hidden even though the request is still waiting. RAB and KOV share a form,
  // but only KOV hides Print Only.
  const Case cases[] = {
      {"ZELT", "A", "frmResult_ZELT", false, false},   {"ZELT", "B", "frmResult_ZELT", false, false},
      {"ZELT", "", "frmResult_ZELT", false, false},    {"QASLEN", "B", "frmABGResult", false, false},
      {"QASTOR", "", "frmABGResult", false, false},    {"QASTOR", "x", "frmABGResult", false, false},
      {"YAL", "A", "frmResultVer1", false, false},     {"YAL", "B", nullptr, false, false},
      {"GORVE", "A", "frmResultVer2", false, false},   {"GORVE", "", nullptr, false, false},
      {"RAB", "A", "frmResultVer3", false, false},     {"RAB", "B", nullptr, false, false},
      {"TUPIR", "A", "frmResult_TUPIR", true, false},  {"TUPIR", "B", nullptr, false, false},
      {"VUQ", "A", "frmABGResult_VUQ", false, false},  {"VUQ", "B", "frmVBG_VUQ", false, false},
      {"VUQ", "", nullptr, false, false},              {"BRIK", "A", "frmResult_BRIK", false, false},
      {"BRIK", "B", "frmResult_BRIK", true, true},     {"NOZAV", "A", "frmResult_NOZAV", false, false},
      {"NOZAV", "B", "frmResult_NOZAV", true, true},   {"NOZAV", "", nullptr, false, false},
      {"KOV", "A", "frmResultVer3", false, true},      {"KOV", " A ", "frmResultVer3", false, true},
      {"KOV", "", "frmResultVer3", false, true},       {"KOV", "B", nullptr, false, false},
      {"KOV", "a", nullptr, false, false},             {"kov", "A", "frmResultVer3", false, true},
      {"zelt", "B", nullptr, false, false},
  };
  expectChoices(cases, results::FormForWaitingRequest);
}

TEST(ResultDispatch, AStoredResultReopensWithShowRecordAndPrintOnlyShown) {
  // Differs from the waiting table in more than the flag: type B at BRIK and NOZAV opens nothing
  // here, nor does an empty type at KOV, although both open a form while the request waits.
  const Case cases[] = {
      {"ZELT", "B", "frmResult_ZELT", true, false},   {"QASLEN", "", "frmABGResult", true, false},
      {"QASTOR", "A", "frmABGResult", true, false},   {"YAL", "A", "frmResultVer1", true, false},
      {"GORVE", "A", "frmResultVer2", true, false},   {"RAB", "A", "frmResultVer3", true, false},
      {"TUPIR", "A", "frmResult_TUPIR", true, false}, {"VUQ", "A", "frmABGResult_VUQ", true, false},
      {"VUQ", "B", "frmVBG_VUQ", true, false},        {"BRIK", "A", "frmResult_BRIK", true, false},
      {"BRIK", "B", nullptr, false, false},           {"NOZAV", "A", "frmResult_NOZAV", true, false},
      {"NOZAV", "B", nullptr, false, false},          {"KOV", "A", "frmResultVer3", true, false},
      {"KOV", " A", "frmResultVer3", true, false},    {"KOV", "", nullptr, false, false},
      {"KOV", "B", nullptr, false, false},            {"YAL", "B", nullptr, false, false},
  };
  expectChoices(cases, results::FormForStoredResult);
}

TEST(ResultDispatch, NamesSplitAtTheFirstCommaWithoutTrimming) {
  // The two splits differ only in whether the family name keeps its comma; one given name serves
  // for both.
  struct Split {
    const char* text;
    const char* keepFamily;
    const char* dropFamily;
    const char* given;  // nullptr: no given name
  };
  // No comma means no given name at all, while a comma at the end gives one that is present but
  // empty. In O'BRIEN, MICHAEL, JR only the first comma divides, so the given name is " MICHAEL,
  // JR" with its leading blank and second comma.
  const Split cases[] = {
      {"DELA CRUZ, JUAN", "DELA CRUZ,", "DELA CRUZ", " JUAN"},
      {"DELA CRUZ", "DELA CRUZ", "DELA CRUZ", nullptr},
      {"SANTOS,", "SANTOS,", "SANTOS", ""},
      {",ANA", ",", "", "ANA"},
      {"O'BRIEN, MICHAEL, JR", "O'BRIEN,", "O'BRIEN", " MICHAEL, JR"},
      {" REYES ,  TONY ", " REYES ,", " REYES ", "  TONY "},
  };
  for (const Split& c : cases) {
    SCOPED_TRACE(c.text);
    const auto keep = results::SplitKeepingComma(QString::fromLatin1(c.text));
    const auto drop = results::SplitDroppingComma(QString::fromLatin1(c.text));
    EXPECT_EQ(keep.family, QString::fromLatin1(c.keepFamily));
    EXPECT_EQ(drop.family, QString::fromLatin1(c.dropFamily));
    for (const auto& s : {keep, drop}) {
      // Stops before the given name is read from an optional that holds none.
      ASSERT_EQ(s.given.has_value(), c.given != nullptr);
      if (c.given) {
        EXPECT_EQ(*s.given, QString::fromLatin1(c.given));
      }
    }
  }
}

// Stands in for a result form of another subsystem: records what the opener sets, in order, and
// whether Print Only was hidden when ShowRecord arrived.
class SiteForm : public ui::Form {
 public:
  SiteForm() : ui::Form(QStringLiteral("frmResult_BRIK")) {
    cmdPrintOnly = new QPushButton(QStringLiteral("  Print Only"), this);
    // The object name is what Qt's child lookup goes by, so code that holds just a ui::Form can
    // find the button without knowing this class.
    cmdPrintOnly->setObjectName(QStringLiteral("cmdPrintOnly"));
  }
  QPushButton* cmdPrintOnly;
  QStringList order;
  bool printOnlyHiddenAtShowRecord = false;
  bool loadedBeforeShowRecord = false;

 protected:
  // Qt sends this event from within setProperty when the name is not a declared property. Each
  // value is therefore noted at the moment it is set, which gives the true order.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::DynamicPropertyChange) {
      const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName();
      order << QString::fromLatin1(name) + QLatin1Char('=') + property(name.constData()).toString();
      // The state is captured when ShowRecord arrives, because looking at it later could not tell
      // whether the button was hidden before or after, or whether the form had already loaded.
      if (name == "ShowRecord") {
        printOnlyHiddenAtShowRecord = cmdPrintOnly->isHidden();
        loadedBeforeShowRecord = IsLoaded();
      }
    }
    return ui::Form::event(e);
  }
};

TEST(ResultDispatch, TheOpenerSetsEverythingBeforeTheFormLoadsThenShowsIt) {
  testsupport::FormStandIn<SiteForm> standIn(QStringLiteral("frmResult_BRIK"));
  // One flag drives both ShowRecord and the hiding of Print Only, so the second pass also shows
  // that a button hidden by the first is visible again.
  for (const bool hide : {true, false}) {
    SCOPED_TRACE(hide);
    SiteForm* shown = nullptr;
    ui::script().expectModal("frmResult_BRIK", [&](ui::Form& f) {
      shown = static_cast<SiteForm*>(&f);
      f.Unload();
    });
    // The numbers differ between the passes because Qt sends no change event when a dynamic
    // property is set to the value it already has.
    const QString n = hide ? QStringLiteral("1") : QStringLiteral("2");
    EXPECT_TRUE(results::OpenResultForm({QStringLiteral("frmResult_BRIK"), hide, hide}, "H" + n, "I" + n, "R" + n));
    ASSERT_NE(shown, nullptr);
    // Only the last four entries are compared, so anything recorded earlier does not matter. In
    // the first pass they are H1, I1, R1 and then ShowRecord=true, which has to come last.
    EXPECT_EQ(shown->order.mid(shown->order.size() - 4),
              QStringList({"PatHospNum=H" + n, "PatIdNum=I" + n, "PatRequestNum=R" + n, hide ? "ShowRecord=true" : "ShowRecord=false"}));
    EXPECT_EQ(shown->printOnlyHiddenAtShowRecord, hide);
    EXPECT_FALSE(shown->loadedBeforeShowRecord);
  }
}

// A form name that nobody has registered leads to a message naming the form and a false return, so
// the caller can tell that nothing was shown.
TEST(ResultDispatch, AFormNotBuiltYetIsSaidSo) {
  ui::script().expectMsgBox("This function is not available yet (frmResultVer9).", "Message", ui::vbOK);
  EXPECT_FALSE(results::OpenResultForm({QStringLiteral("frmResultVer9"), false, false}, "1", "2", "3"));
}

}  // namespace
