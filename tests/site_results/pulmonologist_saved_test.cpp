// Every result form with a pulmonologist box saves the pulmonologist whose name the box shows, or
// refuses: where the save stores a pulmonologist, a name typed by hand is refused with one message
// asking for the list, whichever form the site opens; where it stores none, the typed name blocks
// nothing and keeps none. A name chosen from the list, or the stored one left alone, is saved as it is.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "platform/db/registry.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "site_results/frmABGResult_VUQ.h"
#include "site_results/site_results_fixture.h"
#include "support/case_table.h"

namespace {

using resultstest::kAbgRequest;
using resultstest::kStoredResult;

const QString kPickFromTheList = QStringLiteral("Please pick the pulmonologist from the list (the ... button beside the box).");
const QString kStoredName = QStringLiteral("O'BRIEN, MICHAEL TORRES");  // D0103, the demo results' pulmonologist
const QString kRamirez = QStringLiteral("RAMIREZ, JOSE MERCADO");        // D0101

// A member of the family at a site whose values statement it writes, whether its save stores a
// pulmonologist, and how it speaks of it: the message for an empty box (nullptr: an empty box saves
// none), and the style and title of its messages about the box.
struct Form {
  const char* name;
  const char* site;
  bool storesPulmonologist;
  const char* emptyMessage;
  int style;
  const char* title;  // nullptr: the program's title
  int savedIcon;
};
const Form kForms[] = {
    {"frmResult", "KOV", true, nullptr, ui::vbCritical, nullptr, 0},
    {"frmResultPeak", "KOV", true, nullptr, ui::vbCritical, nullptr, 0},
    {"frmABGResult", "QASLEN", false, nullptr, ui::vbCritical, nullptr, 0},
    {"frmResultVer1", "YAL", true, "Please enter requesting doctor", ui::vbCritical, nullptr, 0},
    {"frmResultVer2", "GORVE", true, "Pulmonologist is empty!", ui::vbInformation, "Message", 0},
    {"frmResultVer3", "KOV", true, "Pulmonologist is empty!", ui::vbInformation, "Message", ui::vbInformation},
    {"frmResultVer3", "RAB", true, "Pulmonologist is empty!", ui::vbInformation, "Message", ui::vbInformation},
    {"frmResult_ZELT", "ZELT", true, "Please enter pulmonologist", ui::vbCritical, nullptr, 0},
    {"frmResult_KOV", "KOV", true, "Please enter pulmonologist", ui::vbCritical, nullptr, 0},
    {"frmResult_RAB", "RAB", true, "Please enter pulmonologist", ui::vbCritical, nullptr, 0},
    {"frmResult_TUPIR", "TUPIR", true, nullptr, ui::vbCritical, nullptr, ui::vbInformation},
    {"frmABGResult_VUQ", "VUQ", true, nullptr, ui::vbCritical, nullptr, ui::vbInformation},
    {"frmVBG_VUQ", "VUQ", true, nullptr, ui::vbCritical, nullptr, ui::vbInformation},
    {"frmResult_BRIK", "BRIK", true, "Pulmonologist is empty!", ui::vbInformation, "Message", ui::vbInformation},
    {"frmResult_NOZAV", "NOZAV", true, "Pulmonologist is empty!", ui::vbInformation, "Message", ui::vbInformation},
};

// TypedName: refused where the save stores a pulmonologist, saved keeping none elsewhere.
enum class Outcome { TypedName, Saved, EmptyRule };
struct Case {
  const char* name;
  bool stored;  // the demo's stored result (D0103) rather than a request waiting for its result
  std::function<void(results::ResultForm&)> edit;
  bool print;
  Outcome outcome;
  const char* savedCode;  // what the row holds afterwards ("(none)": no pulmonologist)
};

void retype(results::ResultForm& f, const QString& text) {
  f.txtPulmonologist->setFocus();
  f.txtPulmonologist->selectAll();
  QTest::keyClicks(f.txtPulmonologist, text);
}
void pick(results::ResultForm& f, const char* code) {
  retype(f, QString::fromLatin1(code));
  f.cmdPulmonologist->click();
}

const Case kCases[] = {
    {"AnUnknownNameTyped", false, [](results::ResultForm& f) { retype(f, "SANTIAGO"); }, false, Outcome::TypedName, "(none)"},
    {"AnUnknownNameTypedThenPrint", false, [](results::ResultForm& f) { retype(f, "SANTIAGO"); }, true, Outcome::TypedName, "(none)"},
    {"AnotherDoctorsNameTypedOverTheStored", true, [](results::ResultForm& f) { retype(f, kRamirez); }, false, Outcome::TypedName, "(none)"},
    {"PickedFromTheListAfterATypedName", false,
     [](results::ResultForm& f) {
       retype(f, "SANTIAGO");
       pick(f, "D0101");
     },
     false, Outcome::Saved, "D0101"},
    {"PickedOverTheStored", true, [](results::ResultForm& f) { pick(f, "D0101"); }, true, Outcome::Saved, "D0101"},
    {"PickedThenItsOwnNameTypedBack", false,
     [](results::ResultForm& f) {
       pick(f, "D0101");
       retype(f, kRamirez);
     },
     false, Outcome::Saved, "D0101"},
    {"TheStoredOneLeftAlone", true, [](results::ResultForm&) {}, false, Outcome::Saved, "D0103"},
    {"TheStoredOneEmptied", true, [](results::ResultForm& f) { f.txtPulmonologist->clear(); }, false, Outcome::EmptyRule, "(none)"},
};

class PulmonologistSaved : public siteresultstest::SiteResultsTest,
                           public ::testing::WithParamInterface<std::tuple<const Form*, const Case*>> {
 protected:
  QString savedCode(const QString& requestNum) const {
    return text(QStringLiteral("SELECT isnull(Pulmonologist, '(none)') FROM CLINICAL_AREA..tbPulmoResult WHERE RequestNum = ") +
                db::Quote(requestNum));
  }
};

TEST_P(PulmonologistSaved, TheBoxNamesWhoIsSavedOrTheSaveIsRefused) {
  const Form& form = *std::get<0>(GetParam());
  const Case& c = *std::get<1>(GetParam());
  setSite(QString::fromLatin1(form.site));
  const QString title = form.title ? QString::fromLatin1(form.title) : ui::AppTitle();
  // Every save writes its header first: the header statement counts the saves.
  int headers = 0;
  db::ProcedureOverride header("Clinical_Area", "sp_pulmosaveresult", [&](db::Connection& conn, const db::Args& a) {
    ++headers;
    return header.original()(conn, a);
  });
  const QString requestNum = c.stored ? kStoredResult : kAbgRequest;
  const bool typedRefused = c.outcome == Outcome::TypedName && form.storesPulmonologist;
  const bool refused = typedRefused || (c.outcome == Outcome::EmptyRule && form.emptyMessage);
  const QString before = savedCode(requestNum);
  const int mark = logMark();
  Viewed viewed;  // what a print showed
  open<results::ResultForm>(QString::fromLatin1(form.name), c.stored ? "100231" : "100233", c.stored ? "240101" : "240103", requestNum,
                            c.stored, [&](results::ResultForm& f) {
                              QApplication::setActiveWindow(&f);
                              EXPECT_EQ(f.txtPulmonologist->text(), c.stored ? kStoredName : QString());
                              c.edit(f);
                              if (typedRefused) {
                                ui::script().expectMsgBox(kPickFromTheList, title, ui::vbOK, form.style);
                              } else if (refused) {
                                ui::script().expectMsgBox(QString::fromLatin1(form.emptyMessage), title, ui::vbOK, form.style);
                              } else {
                                ui::script().expectMsgBox("Data Successfully Saved!", "Message", ui::vbOK, form.savedIcon);
                                if (c.print) expectViewer(viewed);
                              }
                              (c.print ? f.cmdPrint : f.cmdSave)->click();
                              if (refused) {
                                EXPECT_TRUE(f.IsLoaded());
                                EXPECT_EQ(f.focusWidget(), f.txtPulmonologist);
                              }
                            });
  EXPECT_EQ(before, c.stored ? "D0103" : "<no row>");
  EXPECT_EQ(savedCode(requestNum), refused ? before : QString::fromLatin1(c.savedCode));
  EXPECT_EQ(headers, refused ? 0 : 1);
  if (refused) {
    EXPECT_FALSE(logSince(mark).contains("Click Save")) << logSince(mark).toStdString();
    if (!c.stored) {
      EXPECT_EQ(status(requestNum), "X");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, PulmonologistSaved, ::testing::Combine(testsupport::EachCase(kForms), testsupport::EachCase(kCases)),
                         [](const ::testing::TestParamInfo<PulmonologistSaved::ParamType>& info) {
                           return std::string(std::get<0>(info.param)->name) + "_" + std::get<0>(info.param)->site + "_" +
                                  std::get<1>(info.param)->name;
                         });

// VUQ's interpretation tab stores the ticks and leaves the stored pulmonologist alone: its Save and
// Save/Print go only while the box shows the stored one, and otherwise say what to do and change
// nothing, so that no "saved" and no printout name another pulmonologist than the box.
struct InterpretationCase {
  const char* name;
  const char* storedCode;  // the result's pulmonologist before (nullptr: none)
  std::function<void(results::ResultForm&)> edit;
  const char* refusalNames;  // who the refusal says the result holds; nullptr: the save goes
};
const InterpretationCase kInterpretationCases[] = {
    {"TheStoredOneLeftAlone", "D0103", [](results::ResultForm&) {}, nullptr},
    {"AnotherNameTyped", "D0103", [](results::ResultForm& f) { retype(f, kRamirez); }, "O'BRIEN, MICHAEL TORRES"},
    {"AnotherPicked", "D0103", [](results::ResultForm& f) { pick(f, "D0101"); }, "O'BRIEN, MICHAEL TORRES"},
    {"TheBoxEmptied", "D0103", [](results::ResultForm& f) { f.txtPulmonologist->clear(); }, "O'BRIEN, MICHAEL TORRES"},
    {"AnotherPickedThenTheStoredOneBack", "D0103",
     [](results::ResultForm& f) {
       pick(f, "D0101");
       pick(f, "D0103");
     },
     nullptr},
    {"NoneStoredAndNoneShown", nullptr, [](results::ResultForm&) {}, nullptr},
    {"NoneStoredAndOnePicked", nullptr, [](results::ResultForm& f) { pick(f, "D0101"); }, "none"},
};
const char* const kVuqForms[] = {"frmABGResult_VUQ", "frmVBG_VUQ"};

class InterpretationPulmonologist
    : public siteresultstest::SiteResultsTest,
      public ::testing::WithParamInterface<std::tuple<const char*, bool, const InterpretationCase*>> {};

TEST_P(InterpretationPulmonologist, SavesOnlyWhileTheBoxShowsTheStoredOne) {
  const auto [formName, print, cp] = GetParam();
  const InterpretationCase& c = *cp;
  setSite("VUQ");
  gConn->Execute(QStringLiteral("UPDATE CLINICAL_AREA..tbPulmoResult SET Interpret = NULL, Pulmonologist = %1 WHERE RequestNum = %2")
                     .arg(c.storedCode ? db::Quote(c.storedCode) : QStringLiteral("NULL"), db::Quote(kStoredResult)));
  const int mark = logMark();
  const int audits = auditCount("Save%Result for Patient:%");
  Viewed viewed;
  open<frmABGResult_VUQ>(QString::fromLatin1(formName), "100231", "240101", kStoredResult, true, [&](frmABGResult_VUQ& f) {
    QApplication::setActiveWindow(&f);
    c.edit(f);
    f.sstbResultEntry->setCurrentIndex(1);
    f.chkABG[3]->setChecked(true);
    if (c.refusalNames) {
      ui::script().expectMsgBox(QStringLiteral("Nothing was saved: the interpretation does not change the pulmonologist, and this result "
                                               "holds another than the box shows (%1). Save the first tab's entries to store the one "
                                               "shown, or pick the stored one back with the ... button.")
                                    .arg(QString::fromLatin1(c.refusalNames)),
                                "Message", ui::vbOK, ui::vbExclamation);
    } else {
      ui::script().expectMsgBox("Data Successfully Saved!", "Message", ui::vbOK, ui::vbInformation);
      if (print) expectViewer(viewed);
    }
    const QString shown = f.txtPulmonologist->text();
    (print ? f.cmdPrint2 : f.cmdSave2)->click();
    if (c.refusalNames) {
      EXPECT_TRUE(f.IsLoaded());
      EXPECT_FALSE(f.IsSaved());
      EXPECT_EQ(f.focusWidget(), f.txtPulmonologist);
      EXPECT_EQ(f.txtPulmonologist->text(), shown);
      EXPECT_TRUE(f.chkABG[3]->isChecked());
    } else {
      EXPECT_FALSE(f.IsLoaded());
    }
  });
  // The pulmonologist stays as stored either way; only a save that went through stores the ticks.
  EXPECT_EQ(stored("isnull(Pulmonologist, '(none)')", kStoredResult), c.storedCode ? c.storedCode : "(none)");
  EXPECT_EQ(stored("isnull(Interpret, '(none)')", kStoredResult), c.refusalNames ? "(none)" : "0|0|0|1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|");
  if (c.refusalNames) {
    EXPECT_EQ(logSince(mark), "Open Result Entry Form; ");
    EXPECT_EQ(auditCount("Save%Result for Patient:%"), audits);
  } else if (print) {
    const QString printed = QLatin1String(c.storedCode ? c.storedCode : "") == QLatin1String("D0103") ? kStoredName : QString();
    EXPECT_TRUE(viewed.all.split('\n').contains(QStringLiteral("Pathologist: ") + printed)) << viewed.all.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Vuq, InterpretationPulmonologist,
                         ::testing::Combine(::testing::ValuesIn(kVuqForms), ::testing::Bool(), testsupport::EachCase(kInterpretationCases)),
                         [](const ::testing::TestParamInfo<InterpretationPulmonologist::ParamType>& info) {
                           return std::string(std::get<0>(info.param)) + (std::get<1>(info.param) ? "_SavePrint_" : "_Save_") +
                                  std::get<2>(info.param)->name;
                         });

}  // namespace
