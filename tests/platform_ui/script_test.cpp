// The ui script: message boxes, input boxes and file dialogs answered in order, and the
// failures it reports when the program does something the test did not expect.
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/ui_script_fixture.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <functional>

using namespace ui;

// Drives the program's message, input and file dialog calls against a script of expected dialogs.
// Each test queues expectations first and then calls the dialog function, which takes its answer
// from the queue instead of a user. Queue and recorded messages sit behind the shared script()
// object, so a test that leaves expectations unmatched clears them before it ends. The later tests
// check the helpers that choose a dialog's start path, buttons, default answer and filter text.
TEST(Script, AnswersMessageBoxesInOrderAndRecordsThem)
{
    script().expectMsgBox("Are you sure you want to exit the program?", "Message", vbNo,
                          vbYesNo | vbQuestion);
    // No style is given here, so the vbExclamation the program passes below is accepted unchecked;
    // the expectation above names its style and has it compared.
    script().expectMsgBox("Item does not exists.", AppTitle(), vbOK);

    EXPECT_EQ(MsgBox("Are you sure you want to exit the program?", vbYesNo | vbQuestion, "Message"),
              vbNo);
    EXPECT_EQ(MsgBox("Item does not exists.", vbExclamation), vbOK);
    EXPECT_EQ(script().pending(), 0);

    // Asserted, not just expected, because the next lines index element 1.
    ASSERT_EQ(script().messages().size(), 2);
    EXPECT_EQ(script().messages()[1].text, "Item does not exists.");
    EXPECT_EQ(script().messages()[1].title, "Kavdell");  // no title of its own: the program's name as users know it
    EXPECT_EQ(script().messages()[1].style, vbExclamation);
}

TEST(Script, PrefixMatchesTextsWithAnUnknownEnd)
{
    // Only the start of the text is compared, since the time after it changes from run to run. The
    // title still has to match whole, trailing space included.
    script().expectMsgBoxPrefix("This Request has been PROCCESSED TODAY AT ", "Message ", vbYes);
    EXPECT_EQ(MsgBox("This Request has been PROCCESSED TODAY AT 10:01:02 AM! Do you wish to REPEAT it ?",
                     vbYesNo | vbCritical, "Message "),
              vbYes);
}

TEST(Script, InstalledHookFailsTheTest)
{
    // The hook the test main installs: an unexpected message box is a GoogleTest failure.
    EXPECT_NONFATAL_FAILURE(MsgBox("Data Successfully Saved!", vbInformation, "Message"),
                            "Unexpected message box \"Data Successfully Saved!\" titled \"Message\"");
    // An expectation nobody met is reported only when finish() runs; queueing it raises nothing by
    // itself.
    EXPECT_NONFATAL_FAILURE(
        {
            script().expectMsgBox("Data Successfully Saved!", "Message", vbOK);
            script().finish();
        },
        "Expected but never shown: message box \"Data Successfully Saved!\"");
}

// One row of the mismatch table. The two callables delay the work until the loop has its failure
// collector in place; building the table shows no box.
struct MisuseCase {
    const char* name;
    std::function<void()> expect;
    std::function<int()> show;
    int answer;             // what the program gets
    const char* failure;    // part of the failure text
    // 1 where the box did not match and the expectation stays queued; 0 where nothing was queued,
    // or where text and title matched and only the answer or style was wrong, which uses the
    // expectation up.
    int stillPending;       // expectations left afterwards
};

TEST(Script, MismatchesAreReportedAndTheProgramGoesOn)
{
    // Without a usable scripted answer the program gets the box's default button: vbOKCancel gives
    // vbOK, vbRetryCancel gives vbRetry, and vbYesNo with vbDefaultButton2 gives vbNo.
    const MisuseCase cases[] = {
        {"nothing expected", [] {}, [] { return MsgBox("Saved.", vbOKCancel, "Message"); }, vbOK,
         "Unexpected message box \"Saved.\" titled \"Message\"; the script expected nothing more", 0},
        {"default button 2 answers", [] {},
         [] { return MsgBox("Delete?", vbYesNo | vbDefaultButton2, "Message"); }, vbNo,
         "Unexpected message box \"Delete?\"", 0},
        {"other text", [] { script().expectMsgBox("Saved!", "Message", vbOK); },
         [] { return MsgBox("Saved.", vbOKOnly, "Message"); }, vbOK,
         "the script expected message box \"Saved!\" titled \"Message\"", 1},
        {"other title", [] { script().expectMsgBox("Saved.", "Information", vbOK); },
         [] { return MsgBox("Saved.", vbOKOnly, "Message"); }, vbOK, "titled \"Information\"", 1},
        {"no such button", [] { script().expectMsgBox("Saved.", "Message", vbYes); },
         [] { return MsgBox("Saved.", vbOKOnly, "Message"); }, vbOK, "has no such button", 0},
        {"other style", [] { script().expectMsgBox("Saved.", "Message", vbOK, vbInformation); },
         [] { return MsgBox("Saved.", vbExclamation, "Message"); }, vbOK,
         "came with style 48, the script expected style 64", 0},
        {"modal expected", [] { script().expectModal("frmSearch", [](Form&) {}); },
         [] { return MsgBox("Saved.", vbRetryCancel, "Message"); }, vbRetry,
         "the script expected modal showing of frmSearch", 1},
    };
    for (const MisuseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Collects the script's failures in a list so that they do not fail this test. It must
        // exist before the box is shown, and a new one for each row starts the count at zero.
        testsupport::ScriptFailures failures;
        c.expect();
        EXPECT_EQ(c.show(), c.answer);
        ASSERT_EQ(failures.list.size(), 1) << failures.list.join('\n').toStdString();
        EXPECT_TRUE(failures.list[0].contains(c.failure)) << failures.list[0].toStdString();
        EXPECT_EQ(script().pending(), c.stillPending);
        // Rows with one expectation still pending would otherwise pass it on: the unmet "Saved!"
        // would head the queue in the "other title" row and change its failure text.
        script().clear();
    }
}

TEST(Script, InputBoxAnswersAndCancels)
{
    script().expectInput("Enter the OR number:", "A123");
    // An empty scripted answer stands for Cancel: the second call below returns "" and not its
    // proposed "A000".
    script().expectInput("Enter the OR number:", "");
    EXPECT_EQ(InputBox("Enter the OR number:", "Message"), "A123");
    EXPECT_EQ(InputBox("Enter the OR number:", "Message", "A000"), "");

    testsupport::ScriptFailures failures;
    script().expectInput("Enter the amount:", "12");
    EXPECT_EQ(InputBox("Enter the OR number:"), "");
    ASSERT_EQ(failures.list.size(), 1);
    EXPECT_TRUE(failures.list[0].contains("Unexpected input box \"Enter the OR number:\""));
    script().clear();
}

TEST(Script, FileDialogsAnswerTheScriptedPathAndCheckTheFilter)
{
    script().expectSaveFile("/tmp/income.xls", "Microsof Excel (*.xls)|*.xls");
    // With no filter given, any filter the program passes is accepted.
    script().expectSaveFile("");
    script().expectOpenFile("/tmp/list.txt");
    EXPECT_EQ(GetSaveFileName("Export", "/tmp", "Microsof Excel (*.xls)|*.xls"), "/tmp/income.xls");
    EXPECT_EQ(GetSaveFileName("Export", "/tmp", "Microsof Excel (*.xls)|*.xls"), "");
    EXPECT_EQ(GetOpenFileName("Open", "/tmp", "Text (*.txt)|*.txt"), "/tmp/list.txt");

    testsupport::ScriptFailures failures;
    script().expectSaveFile("/tmp/a.rtf", "Rich Text (*.rtf)|*.rtf");
    script().expectSaveFile("/tmp/b.xls");
    // A wrong filter is reported, yet the scripted path is still returned, so the program carries
    // on as if the user had chosen it.
    EXPECT_EQ(GetSaveFileName("Export", "/tmp", "Excel (*.xls)|*.xls"), "/tmp/a.rtf");
    EXPECT_EQ(GetOpenFileName("Open", "/tmp", ""), "");  // a save dialog was expected
    ASSERT_EQ(failures.list.size(), 2);
    EXPECT_TRUE(failures.list[0].contains("expected the filter \"Rich Text (*.rtf)|*.rtf\""));
    EXPECT_TRUE(failures.list[1].contains("Unexpected open-file dialog"));
    script().clear();
}

// A file dialog given a proposed name alone opens in the user's documents folder (the home folder
// where there is none), never in the folder the program was started from.
TEST(FileDialogs, AProposedNameOpensInTheDocumentsFolder)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    // The configuration folder can hold a user's own choice of documents folder, so it is moved
    // under the temporary home as well.
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    EXPECT_EQ(FileDialogStart("Census.pdf"), home.path() + "/Census.pdf");
    ASSERT_TRUE(QDir(home.path()).mkdir("Documents"));
    // The same call as before mkdir now gives another path, so the folder has to be looked up on
    // each call and not remembered.
    EXPECT_EQ(FileDialogStart("Census.pdf"), home.path() + "/Documents/Census.pdf");
    EXPECT_EQ(FileDialogStart(""), home.path() + "/Documents");
    EXPECT_EQ(FileDialogStart("/srv/share/Census.pdf"), "/srv/share/Census.pdf");
    qputenv("HOME", oldHome);
    // A null value means the variable was not set at all; putting it back with qputenv would leave
    // it set but empty.
    if (oldConfig.isNull()) qunsetenv("XDG_CONFIG_HOME"); else qputenv("XDG_CONFIG_HOME", oldConfig);
}

TEST(MsgBoxStyle, ButtonsAndDefaultAnswer)
{
    EXPECT_EQ(MsgBoxButtons(vbOKOnly | vbInformation), QList<int>({vbOK}));
    EXPECT_EQ(MsgBoxButtons(vbAbortRetryIgnore), QList<int>({vbAbort, vbRetry, vbIgnore}));
    EXPECT_EQ(MsgBoxButtons(vbYesNoCancel | vbQuestion), QList<int>({vbYes, vbNo, vbCancel}));
    EXPECT_EQ(MsgBoxDefaultAnswer(vbYesNoCancel), vbYes);
    // The default counts along the box's own buttons: Yes, No, Cancel, so the third is vbCancel.
    EXPECT_EQ(MsgBoxDefaultAnswer(vbYesNoCancel | vbDefaultButton3), vbCancel);
    // A default beyond the buttons falls back to the first, as VB does.
    EXPECT_EQ(MsgBoxDefaultAnswer(vbOKOnly | vbDefaultButton2), vbOK);
}

TEST(MsgBoxStyle, FileFiltersInTheVbFormTurnIntoQtFilters)
{
    // The VB form alternates description and pattern, split by "|". A description already ending
    // in its pattern is kept; otherwise the pattern is appended in parentheses, with ";" turned
    // into a space, so "*.doc;*.rtf" becomes "(*.doc *.rtf)". Pairs are joined by ";;", and text
    // without "|" passes through unchanged.
    const struct {
        const char* vb;
        const char* qt;
    } cases[] = {
        {"Excel Files (*.xls)|*.xls", "Excel Files (*.xls)"},
        {"Microsof Excel (*.xls)|*.xls|All Files (*.*)|*.*", "Microsof Excel (*.xls);;All Files (*.*)"},
        {"Excel|*.xls", "Excel (*.xls)"},
        {"Documents (*.doc)|*.doc;*.rtf", "Documents (*.doc) (*.doc *.rtf)"},
        {"", ""},
        {"*.txt", "*.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtFileFilter(c.vb), c.qt) << c.vb;
}
