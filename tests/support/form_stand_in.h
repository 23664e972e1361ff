#pragma once
// A form of the test's own under another form's name, for as long as it lives: what a form hands
// over by name to a form of another subsystem (which may not be built) reaches the stand-in.
//
//   testsupport::FormStandIn<RecordingForm> request("frmRequest");
//   list.cmdChoose->click();              // shows "frmRequest": the RecordingForm
#include <QString>

#include <optional>

#include "platform/ui/form.h"

namespace testsupport {

template <class T>
class FormStandIn {
public:
    explicit FormStandIn(const QString& name)
        : m_name(name)
        , m_previous(ui::detail::swapRegistration(name, ui::detail::Registration{typeid(T), []() -> ui::Form* { return new T; }}))
    {
    }
    ~FormStandIn() { ui::detail::swapRegistration(m_name, m_previous); }
    FormStandIn(const FormStandIn&) = delete;
    FormStandIn& operator=(const FormStandIn&) = delete;

private:
    QString m_name;
    std::optional<ui::detail::Registration> m_previous;
};

}  // namespace testsupport
