/*
 * Gives every Window query and action a single outcome: a failure naming the operation and saying
 * this platform does not support it. Callers get a Result error, never a value.
 */
#include "window_shell/shell.hpp"

namespace window_shell {
namespace {
// Builds the shared message, for example "window operation hide is not supported by this
// platform". Each method passes its own name, and the Failure converts to that method's Result
// type.
Failure<std::string> unsupported(std::string_view what) {
    return failure("window operation " + std::string(what) + " is not supported by this platform");
}
}  // namespace

Result<std::vector<Monitor>> Window::available_monitors() {
    return unsupported("available_monitors");
}
Result<PhysicalPosition> Window::inner_position() {
    return unsupported("inner_position");
}
Result<PhysicalPosition> Window::outer_position() {
    return unsupported("outer_position");
}
Result<double> Window::scale_factor() {
    return unsupported("scale_factor");
}
Result<std::string> Window::title() {
    return unsupported("title");
}
Result<bool> Window::is_minimized() {
    return unsupported("is_minimized");
}
Result<bool> Window::is_visible() {
    return unsupported("is_visible");
}
Result<bool> Window::is_focused() {
    return unsupported("is_focused");
}
Result<bool> Window::is_decorated() {
    return unsupported("is_decorated");
}
Result<bool> Window::is_resizable() {
    return unsupported("is_resizable");
}
Result<void> Window::hide() {
    return unsupported("hide");
}
Result<void> Window::minimize() {
    return unsupported("minimize");
}
Result<void> Window::maximize() {
    return unsupported("maximize");
}
Result<void> Window::unmaximize() {
    return unsupported("unmaximize");
}
Result<void> Window::center() {
    return unsupported("center");
}
Result<void> Window::close() {
    return unsupported("close");
}
// The argument is ignored; the call fails like the rest.
Result<void> Window::set_title(const std::string&) {
    return unsupported("set_title");
}
Result<void> Window::set_decorations(bool) {
    return unsupported("set_decorations");
}
Result<void> Window::start_dragging() {
    return unsupported("start_dragging");
}

}  // namespace window_shell
