// Base of every form, with VB's lifecycle, and the one instance of each form.
//
//   class frmDateEntry : public ui::Form {
//   public:
//       frmDateEntry() : Form("frmDateEntry") { ...build controls, setWindowTitle(...)... }
//       QString DateFrom;                        // public properties keep their values
//   protected:
//       void Form_Load() override { ... }        // every time the form is loaded again
//       void Form_Unload(bool& cancel) override { ... }
//   };
//   KAVDELL_REGISTER_FORM(frmDateEntry)          // in its .cpp: reachable by name
//
//   auto& f = ui::form<frmDateEntry>();          // created on first use, then the same object
//   f.DateFrom = "...";  f.ShowModal();  read f's result properties
//
// Controls are built once, in the constructor, and are not rebuilt by a new Load: every Load
// first puts back the captions, texts and focus the form had when it was made (as a fresh VB
// form would have them), then Form_Load puts the rest in its opening state. Unload hides the
// form and marks it unloaded; the object lives on. A form that unloads or hides itself while it
// is being shown (in Form_Activate, say) leaves no window on screen. The close box and reject() go through Unload; Esc does nothing unless the form
// names a cancel button or asks for Esc to unload. Enter clicks the default button, if set.
// Tab leaves a multi-line box as it leaves any other box.
// Never call exec()/open(): modal showing goes through ShowModal so tests can script it.
// Report viewers and the like, made anew each time, are constructed directly.
#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <memory>
#include <optional>
#include <type_traits>
#include <typeindex>

namespace ui {

class Form;

namespace detail {
Form& instance(std::type_index type, Form* (*create)());
}

// Loads the form and shows it modally; returns when it is hidden or unloaded.
void ShowModal(Form& form);

class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(const QString& name, QWidget* parent = nullptr);
    ~Form() override;

    QString Name() const { return objectName(); }

    // Runs Form_Load unless already loaded.
    void Load();
    // Modeless: Load, then show and bring to the front.
    void Show();
    // Modal, through the seam above.
    void ShowModal();
    // Hides the form, which stays loaded (ends a modal showing too).
    void Hide();
    // Runs Form_Unload; unless cancelled hides the form and marks it unloaded. True when unloaded
    // (or not loaded to begin with).
    bool Unload();
    bool IsLoaded() const { return m_loaded; }

    // VB's Cancel button: Esc clicks it.
    void setCancelButton(QAbstractButton* button) { m_cancelButton = button; }
    // Esc unloads the form (when there is no cancel button).
    void setEscapeUnloads(bool on) { m_escapeUnloads = on; }
    // VB's Default button: Enter clicks it unless a button has the focus.
    void setDefaultButton(QPushButton* button) { m_defaultButton = button; }
    QPushButton* defaultButton() const { return m_defaultButton; }

    void setVisible(bool visible) override;

public slots:
    void reject() override;

protected:
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Unload(bool& cancel) { (void)cancel; }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend void ui::ShowModal(Form& form);
    friend Form& detail::instance(std::type_index type, Form* (*create)());
    using QDialog::exec;
    using QDialog::open;

    // What a fresh load starts from: taken once the form is built, put back by every Load.
    struct Design;
    void rememberDesign();
    void restoreDesign();
    void hideOnceShown();

    std::unique_ptr<Design> m_design;
    bool m_showing = false;
    bool m_hideWhenShown = false;
    bool m_hideQueued = false;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_unloading = false;
    bool m_escapeUnloads = false;
    QPointer<QAbstractButton> m_cancelButton;
    QPointer<QPushButton> m_defaultButton;
};

namespace detail {
using FormFactory = Form* (*)();
Form& instance(std::type_index type, FormFactory create);
bool registerForm(const char* className, std::type_index type, FormFactory create);
struct Registration {
    std::type_index type;
    FormFactory create;
};
// Puts `with` under `name` (nothing: the name is no longer registered) and returns what was
// there, so that a test can stand a form of its own in for another and put the other back.
std::optional<Registration> swapRegistration(const QString& name, std::optional<Registration> with);
}  // namespace detail

// The one instance of T, created on first use (T needs a default constructor).
template <class T>
T& form()
{
    static_assert(std::is_base_of_v<Form, T>, "ui::form<T>() needs a ui::Form");
    return static_cast<T&>(detail::instance(typeid(T), []() -> Form* { return new T; }));
}

// The one instance of a form registered with KAVDELL_REGISTER_FORM; nullptr for an unknown name.
Form* formByName(const QString& name);
QStringList registeredFormNames();

// Destroys every instance made by form<T>() or formByName (tests, and the end of the program).
void resetForms();

}  // namespace ui

#define KAVDELL_FORM_CONCAT2(a, b) a##b
#define KAVDELL_FORM_CONCAT(a, b) KAVDELL_FORM_CONCAT2(a, b)
// Registers a form class under its name (any namespace qualification dropped). Place it once in
// the form's .cpp, at namespace scope.
#define KAVDELL_REGISTER_FORM(ClassName)                                                        \
    namespace {                                                                                 \
    [[maybe_unused]] const bool KAVDELL_FORM_CONCAT(kavdellFormRegistered_, __COUNTER__) =      \
        ::ui::detail::registerForm(#ClassName, typeid(ClassName),                               \
                                   []() -> ::ui::Form* { return new ClassName; });              \
    }
