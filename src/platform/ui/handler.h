// Event handlers of the forms. Qt's own code cannot pass an error on, so no error may leave a
// handler: every handler runs through RunHandler, the one place that catches what a handler
// raises and shows it to the user.
//
//   ui::connectHandler(cmdSave, &QPushButton::clicked, this, &frmX::cmdSave_Click);
//   ui::connectHandler(grid, &ui::FlexGrid::rowChosen, this, [this](int row) { ChooseRow(row); });
//   bool eventFilter(QObject* o, QEvent* e) override { ... ui::RunHandler([this] { txtTown_Validate(); }); ... }
#pragma once

#include <QObject>

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace ui {

// Runs an event handler; an error it raises is shown in a message box instead of going on.
void RunHandler(const std::function<void()>& handler);

namespace detail {
template <class F, class Tuple, std::size_t... I>
constexpr bool invocableWith(std::index_sequence<I...>)
{
    return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
}

// Calls f with the longest leading part of `args` that it takes (a handler may ignore the
// signal's last arguments).
template <class F, class Tuple, std::size_t N = std::tuple_size_v<Tuple>>
void callLongest(F& f, Tuple& args)
{
    if constexpr (invocableWith<F, Tuple>(std::make_index_sequence<N>{})) {
        [&]<std::size_t... I>(std::index_sequence<I...>) { std::invoke(f, std::get<I>(args)...); }(
            std::make_index_sequence<N>{});
    } else {
        static_assert(N > 0, "the handler cannot be called with the signal's arguments");
        callLongest<F, Tuple, N - 1>(f, args);
    }
}
}  // namespace detail

// Connects a signal to a handler that runs through RunHandler. The handler is a member function
// of the receiver or a callable; it takes the signal's leading arguments, or none.
template <class Sender, class Signal, class Receiver, class Handler>
QMetaObject::Connection connectHandler(Sender* sender, Signal signal, Receiver* receiver, Handler handler)
{
    return QObject::connect(sender, signal, receiver, [receiver, handler](auto... args) mutable {
        RunHandler([&] {
            if constexpr (std::is_member_function_pointer_v<Handler>) {
                auto all = std::tie(receiver, args...);
                detail::callLongest(handler, all);
            } else {
                auto all = std::tie(args...);
                detail::callLongest(handler, all);
            }
        });
    });
}

}  // namespace ui
