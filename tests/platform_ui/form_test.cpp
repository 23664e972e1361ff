// Forms: VB's lifecycle, the modal seam, the one instance per form and the registry by name.
#include "platform/ui/form.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/script.h"
#include "support/ui_script_fixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A small dialog as the program writes them: a text box, OK and Cancel, result properties.
class frmProbe : public ui::Form {
public:
    frmProbe() : Form("frmProbe")
    {
        auto* layout = new QVBoxLayout(this);
        txtName = new QLineEdit(this);
        txtName->setObjectName("txtName");
        cmdOK = new QPushButton("&OK", this);
        cmdOK->setObjectName("cmdOK");
        cmdCancel = new QPushButton("&Cancel", this);
        cmdCancel->setObjectName("cmdCancel");
        layout->addWidget(txtName);
        layout->addWidget(cmdOK);
        layout->addWidget(cmdCancel);
        // The results are stored before Unload, because unloading ends a modal showing and the
        // caller then reads Valid and Name from the form. Cancel just unloads, so Valid keeps the
        // false that Form_Load gave it.
        connect(cmdOK, &QPushButton::clicked, this, [this] {
            Valid = true;
            Name = txtName->text();
            Unload();
        });
        connect(cmdCancel, &QPushButton::clicked, this, [this] { Unload(); });
    }

    // Properties set by the caller and read back.
    QString Name;
    bool Valid = false;
    // Makes Form_Unload put up a Yes/No box, so a scripted closing with this set needs an answer
    // in the script.
    bool AskOnClose = false;
    int Refusals = 0;  // closings refused without asking
    int Loads = 0;
    int Activations = 0;
    int Unloads = 0;

    QLineEdit* txtName;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    // Runs at loading, after the caller has set Name: it copies Name into the text box and clears
    // Valid, so a true left by an earlier showing cannot pass for the answer of this one.
    void Form_Load() override
    {
        ++Loads;
        Valid = false;
        txtName->setText(Name);
    }
    void Form_Activate() override { ++Activations; }
    // Counts each attempt before deciding, so refused closings are in Unloads too: Refusals = 1
    // and two closings give Unloads = 2. A refusal is used up first and asks nothing; after that
    // AskOnClose matters, where No sets cancel and keeps the form loaded.
    void Form_Unload(bool& cancel) override
    {
        ++Unloads;
        if (Refusals > 0) {
            --Refusals;
            cancel = true;
        } else if (AskOnClose)
            cancel = ui::MsgBox("Are you sure you want to exit?", ui::vbYesNo, "Message") == ui::vbNo;
    }
};

// A pick list as the program writes them: captions and boxes a use changes, and a load that
// leaves them alone (it relies on how the form was made).
class frmKept : public ui::Form {
public:
    // txtSearch starts empty and txtNote starts with "NOTE", so that putting back the starting
    // texts can be told from merely clearing the boxes.
    frmKept() : Form("frmKept")
    {
        setWindowTitle("Kept");
        auto* layout = new QVBoxLayout(this);
        lblTitle = new QLabel("PATIENT'S LIST", this);
        txtSearch = new QLineEdit(this);
        txtNote = new QLineEdit("NOTE", this);
        fraList = new QGroupBox("Patients Table", this);
        // A child of the group box and not of the form itself, so restoring its text has to reach
        // nested controls.
        txtRemarks = new QPlainTextEdit(fraList);
        cmdGo = new QPushButton("&Go", this);
        for (QWidget* w : std::initializer_list<QWidget*>{lblTitle, txtSearch, txtNote, fraList, cmdGo})
            layout->addWidget(w);
    }
    bool CloseOnActivate = false;
    int Loads = 0;
    QLabel* lblTitle;
    QLineEdit* txtSearch;
    QLineEdit* txtNote;
    QGroupBox* fraList;
    QPlainTextEdit* txtRemarks;
    QPushButton* cmdGo;

protected:
    void Form_Load() override { ++Loads; }
    void Form_Activate() override
    {
        if (CloseOnActivate)
            Unload();
    }
};

// Asks the widget and its native window separately, as one can be hidden while the other is still
// up. windowHandle() is null until a native window exists, hence the check before using it.
bool onScreen(const QWidget& w)
{
    return w.isVisible() || (w.windowHandle() && w.windowHandle()->isVisible());
}

class frmRegistered : public ui::Form {
public:
    frmRegistered() : Form("frmRegistered") {}
};

}  // namespace

KAVDELL_REGISTER_FORM(frmRegistered)

namespace qualified {
class frmQualified : public ui::Form {
public:
    frmQualified() : Form("frmQualified") {}
};
}  // namespace qualified

KAVDELL_REGISTER_FORM(qualified::frmQualified)

using namespace ui;

// Follows the counters through the life of one shared instance. Load, Load, Show, Hide, Show,
// Unload, Show gives two loads, because the second Load finds the form loaded and just the Show
// after the Unload has to load again.
TEST(Form, LoadRunsOncePerLoadingAndAFormCanBeLoadedUnseen)
{
    frmProbe& f = form<frmProbe>();
    EXPECT_EQ(f.objectName(), "frmProbe");
    EXPECT_FALSE(f.IsLoaded());

    f.Load();
    f.Load();
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.Loads, 1);

    f.Show();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.Loads, 1);
    EXPECT_EQ(f.Activations, 1);

    f.Hide();  // hidden, still loaded: showing again is no new load
    EXPECT_TRUE(f.IsLoaded());
    f.Show();
    EXPECT_EQ(f.Loads, 1);
    EXPECT_EQ(f.Activations, 2);

    EXPECT_TRUE(f.Unload());
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_FALSE(f.isVisible());
    f.Show();
    EXPECT_EQ(f.Loads, 2);
    EXPECT_EQ(f.Unloads, 1);
    f.Unload();
}

TEST(Form, DialogProtocolThroughTheModalSeam)
{
    frmProbe& f = form<frmProbe>();
    f.Name = "D'ANGELO";
    // The expectation has to be in place before ShowModal, which shows the form, hands it to this
    // callback instead of waiting for a user, and returns once the callback has run.
    script().expectModal("frmProbe", [](Form& shown) {
        auto& probe = static_cast<frmProbe&>(shown);
        EXPECT_TRUE(probe.IsLoaded());
        EXPECT_TRUE(probe.isVisible());
        EXPECT_EQ(probe.txtName->text(), "D'ANGELO");  // set before the showing, used by its load
        probe.txtName->setText("O'BRIEN");
        probe.cmdOK->click();
    });
    f.ShowModal();
    EXPECT_TRUE(f.Valid);
    EXPECT_EQ(f.Name, "O'BRIEN");
    EXPECT_FALSE(f.IsLoaded());

    // Same object, properties kept; the next showing loads again.
    EXPECT_EQ(&form<frmProbe>(), &f);
    // Name still holds "O'BRIEN" from the first showing, and Form_Load writes it into the box;
    // Valid was true and is false again before a button is pressed.
    script().expectModal("frmProbe", [](Form& shown) {
        auto& probe = static_cast<frmProbe&>(shown);
        EXPECT_EQ(probe.txtName->text(), "O'BRIEN");
        EXPECT_FALSE(probe.Valid);
        probe.cmdCancel->click();
    });
    ShowModal(f);
    EXPECT_FALSE(f.Valid);
    EXPECT_EQ(f.Loads, 2);
}

TEST(Form, ResetFormsMakesFreshInstances)
{
    form<frmProbe>().Name = "KEPT";
    resetForms();
    EXPECT_EQ(form<frmProbe>().Name, "");
}

TEST(Form, ModalCallbackThatLeavesTheFormOpenFails)
{
    // While in scope, gathers the script's failures in a list, so they can be counted and read
    // here.
    testsupport::ScriptFailures failures;
    frmProbe& f = form<frmProbe>();
    // Touches nothing, so the form is still up when the callback returns. ShowModal then reports
    // one failure and unloads the form itself, which lets the code after it run on.
    script().expectModal("frmProbe", [](Form&) {});
    f.ShowModal();
    ASSERT_EQ(failures.list.size(), 1);
    EXPECT_TRUE(failures.list[0].contains("frmProbe was still shown")) << failures.list[0].toStdString();
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.IsLoaded());
}

TEST(Form, UnexpectedModalShowingFailsAndUnloads)
{
    testsupport::ScriptFailures failures;
    script().expectModal("frmOther", [](Form&) {});
    frmProbe& f = form<frmProbe>();
    f.ShowModal();
    ASSERT_EQ(failures.list.size(), 1);
    EXPECT_TRUE(failures.list[0].contains(
        "Unexpected modal showing of frmProbe; the script expected modal showing of frmOther"));
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_FALSE(f.isVisible());
    script().clear();
}

TEST(Form, ExpectationsInsideACallbackComeFirstAndMustBeUsed)
{
    frmProbe& f = form<frmProbe>();
    f.AskOnClose = true;
    // The two answers added in this callback, No and then Yes, are used by its two close() calls.
    // The box for "Done.", though expected before ShowModal, waits for the MsgBox call after it.
    script().expectModal("frmProbe", [](Form& shown) {
        // Added now, answered before the outer expectation below.
        script().expectMsgBox("Are you sure you want to exit?", "Message", vbNo);
        shown.close();
        EXPECT_TRUE(shown.isVisible());  // No: stays open
        script().expectMsgBox("Are you sure you want to exit?", "Message", vbYes);
        shown.close();
    });
    script().expectMsgBox("Done.", "Message", vbOK);
    f.ShowModal();
    EXPECT_FALSE(f.IsLoaded());
    MsgBox("Done.", vbOKOnly, "Message");

    testsupport::ScriptFailures failures;
    // Without the question the close asks nothing, so the box for "Saved." added in the callback
    // is never shown. That is reported when the showing ends, not left for a later message box to
    // use up.
    f.AskOnClose = false;
    script().expectModal("frmProbe", [](Form& shown) {
        script().expectMsgBox("Saved.", "Message", vbOK);
        shown.close();
    });
    f.ShowModal();
    ASSERT_EQ(failures.list.size(), 1);
    EXPECT_TRUE(failures.list[0].contains(
        "Expected during the modal showing of frmProbe but never shown: message box \"Saved.\""));
}

TEST(Form, CloseBoxGoesThroughFormUnloadWhichMayCancel)
{
    frmProbe& f = form<frmProbe>();
    f.AskOnClose = true;
    f.Show();

    script().expectMsgBox("Are you sure you want to exit?", "Message", vbNo);
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.IsLoaded());

    script().expectMsgBox("Are you sure you want to exit?", "Message", vbYes);
    f.reject();  // as QDialog's own paths do
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(f.Unloads, 2);
}

TEST(Form, EscDoesNothingUnlessTheFormSaysSo)
{
    frmProbe& f = form<frmProbe>();
    f.Show();
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_EQ(f.Unloads, 0);

    f.setEscapeUnloads(true);
    // Sent to the text box, not the form: a line edit leaves Esc unused, so the key goes up to the
    // form.
    QTest::keyClick(f.txtName, Qt::Key_Escape);
    EXPECT_FALSE(f.IsLoaded());

    int cancelClicks = 0;
    // setEscapeUnloads is still on, so an unloaded form alone would not show which way Esc went.
    // Counting the clicks proves that it pressed the cancel button, whose own handler then
    // unloads.
    QObject::connect(f.cmdCancel, &QPushButton::clicked, [&] { ++cancelClicks; });
    f.setCancelButton(f.cmdCancel);
    f.Show();
    QTest::keyClick(f.txtName, Qt::Key_Escape);
    EXPECT_EQ(cancelClicks, 1);
    EXPECT_FALSE(f.IsLoaded());
}

TEST(Form, EnterInAFieldClicksOnlyAnExplicitDefaultButton)
{
    // QDialog would click the first button (OK here) on Enter in the text box.
    frmProbe& f = form<frmProbe>();
    f.Show();
    f.txtName->setFocus();
    QTest::keyClick(f.txtName, Qt::Key_Return);
    EXPECT_FALSE(f.Valid);
    EXPECT_TRUE(f.IsLoaded());

    f.setDefaultButton(f.cmdOK);
    QTest::keyClick(f.txtName, Qt::Key_Return);
    EXPECT_TRUE(f.Valid);
    EXPECT_FALSE(f.IsLoaded());
}

TEST(Form, TabLeavesAMultiLineBoxAndTypesNothing)
{
    // A form made in code and anew, as a viewer is: its boxes are worked by keyboard too.
    Form f("frmNotes");
    auto* layout = new QVBoxLayout(&f);
    auto* plain = new QPlainTextEdit(&f);
    auto* rich = new QTextEdit(&f);
    auto* save = new QPushButton("&Save", &f);
    for (QWidget* w : std::initializer_list<QWidget*>{plain, rich, save})
        layout->addWidget(w);
    f.Show();
    // QApplication::focusWidget() is null while no window of the program is active, so the form is
    // made active before the focus is checked.
    QApplication::setActiveWindow(&f);
    struct Step {
        QWidget* box;
        QWidget* next;
    };
    for (const Step& step : {Step{plain, rich}, Step{rich, save}}) {
        step.box->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(step.box, "NOTE");
        QTest::keyClick(step.box, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), step.next);
        // The two boxes share no base class with a text getter, but both have a plainText
        // property, which can be read through a QWidget pointer. Had the Tab been typed, the text
        // would be "NOTE" and a tab character.
        EXPECT_EQ(step.box->property("plainText").toString(), "NOTE");
    }
    f.Unload();
}

TEST(Form, RealModalShowingEndsWhenTheFormUnloads)
{
    testsupport::RealDialogs real;
    frmProbe& f = form<frmProbe>();
    f.Refusals = 1;
    // Queued before ShowModal and run by its event loop, in this order. The first close uses up
    // the one refusal; the second goes through and ends the loop, giving two calls of Form_Unload.
    QTimer::singleShot(0, &f, [&f] { f.close(); });  // refused: exec() goes on
    QTimer::singleShot(0, &f, [&f] {
        EXPECT_TRUE(f.isVisible());
        f.close();
    });
    f.ShowModal();
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.Unloads, 2);

    // Hide also ends the modal loop but skips Form_Unload, so Unloads stays at 2.
    QTimer::singleShot(0, &f, [&f] { f.Hide(); });
    f.ShowModal();
    EXPECT_TRUE(f.IsLoaded());  // hidden, not unloaded
    EXPECT_EQ(f.Unloads, 2);
    f.Unload();
}

TEST(Form, EveryLoadStartsWithTheCaptionsTextsAndFocusTheFormWasMadeWith)
{
    frmKept& f = form<frmKept>();
    f.Show();
    QApplication::setActiveWindow(&f);  // as the window system does when it comes up
    EXPECT_EQ(QApplication::focusWidget(), f.txtSearch);

    // A use that leaves its marks everywhere.
    f.setWindowTitle("Registered OPD List");
    f.lblTitle->setText("REGISTERED OPD LIST");
    f.txtSearch->setText("DELA");
    f.txtNote->clear();
    f.fraList->setTitle("Other");
    f.txtRemarks->setPlainText("ASTHMA");
    f.cmdGo->setText("&Stop");
    f.txtNote->setFocus();

    // Hidden, still loaded: the form is shown again as it was left.
    f.Hide();
    f.Show();
    QApplication::setActiveWindow(&f);
    EXPECT_EQ(f.txtSearch->text(), "DELA");
    EXPECT_EQ(QApplication::focusWidget(), f.txtNote);

    f.Unload();
    int changes = 0;
    // Connected before the next showing, so a textChanged sent while "DELA" is replaced by the
    // empty starting text would be counted.
    QObject::connect(f.txtSearch, &QLineEdit::textChanged, [&] { ++changes; });
    f.Show();
    QApplication::setActiveWindow(&f);
    EXPECT_EQ(f.Loads, 2);
    EXPECT_EQ(f.windowTitle(), "Kept");
    EXPECT_EQ(f.lblTitle->text(), "PATIENT'S LIST");
    EXPECT_EQ(f.txtSearch->text(), "");
    EXPECT_EQ(f.txtNote->text(), "NOTE");
    EXPECT_EQ(f.fraList->title(), "Patients Table");
    EXPECT_EQ(f.txtRemarks->toPlainText(), "");
    EXPECT_EQ(f.cmdGo->text(), "&Go");
    EXPECT_EQ(changes, 0) << "putting the design back is no change of the user's";
    EXPECT_EQ(QApplication::focusWidget(), f.txtSearch);
    EXPECT_EQ(f.txtNote->selectedText(), "");
    f.Unload();
}

TEST(Form, AFormThatClosesItselfAsItComesUpLeavesNoWindow)
{
    frmKept& f = form<frmKept>();
    f.CloseOnActivate = true;
    // True while ShowModal is running. The fallback timers read it: if the showing has already
    // ended they find false and do nothing, even when they fire later in processEvents.
    bool modal = false;
    struct Case {
        const char* how;
        std::function<void()> show;
    };
    const Case cases[] = {
        {"Show", [&] { f.Show(); }},
        {"show()", [&] { f.show(); }},
        {"ShowModal, for real",
         [&] {
             testsupport::RealDialogs real;
             // Should the showing not end by itself, this ends it (after anything it queued).
             QTimer::singleShot(0, &f, [&] {
                 QTimer::singleShot(0, &f, [&] {
                     if (modal) {
                         ADD_FAILURE() << "the modal showing went on";
                         // Cleared before show(), or activation would unload the form again; the
                         // Hide that follows ends the modal loop.
                         f.CloseOnActivate = false;
                         f.show();
                         f.Hide();
                     }
                 });
             });
             modal = true;
             f.ShowModal();
             modal = false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const int loads = f.Loads;
        c.show();
        // Lets queued events run first, so a window that comes up late is caught by the checks
        // below.
        QCoreApplication::processEvents();
        EXPECT_EQ(f.Loads, loads + 1);
        EXPECT_FALSE(f.IsLoaded());
        EXPECT_FALSE(onScreen(f));
    }

    // Brought up again with something to show, it stays.
    f.CloseOnActivate = false;
    f.Show();
    EXPECT_TRUE(f.isVisible() && f.windowHandle()->isVisible());
    f.Unload();
    EXPECT_FALSE(onScreen(f));
}

TEST(FormRegistry, ByNameGivesTheSameInstance)
{
    EXPECT_TRUE(registeredFormNames().contains("frmRegistered"));
    EXPECT_TRUE(registeredFormNames().contains("frmQualified"));
    Form* byName = formByName("frmRegistered");
    ASSERT_NE(byName, nullptr);
    // Comparing addresses shows that the registry and form<>() hand out one shared object and not
    // two of equal content.
    EXPECT_EQ(byName, &form<frmRegistered>());
    EXPECT_EQ(byName->Name(), "frmRegistered");
    EXPECT_EQ(formByName("frmQualified"), &form<qualified::frmQualified>());
    EXPECT_EQ(formByName("frmNoSuchForm"), nullptr);
    EXPECT_EQ(formByName("frmProbe"), nullptr);  // not registered, though it has an instance
}

TEST(FormRegistry, FormsMadeDirectlyAreTheirOwn)
{
    // Report viewers are made anew per report; they never become the shared instance.
    frmRegistered viewer;
    EXPECT_NE(&viewer, &form<frmRegistered>());
}
