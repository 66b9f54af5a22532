#include "window_shell/shell.hpp"

namespace window_shell {
namespace {
failure unsupported(std::string_view what) {
    return fail("window operation " + std::string(what) + " is not supported by this platform");
}
}  // namespace

result<std::vector<monitor>> window::available_monitors() { return unsupported("available_monitors"); }
result<physical_position> window::inner_position() { return unsupported("inner_position"); }
result<physical_position> window::outer_position() { return unsupported("outer_position"); }
result<double> window::scale_factor() { return unsupported("scale_factor"); }
result<std::string> window::title() { return unsupported("title"); }
result<bool> window::is_minimized() { return unsupported("is_minimized"); }
result<bool> window::is_visible() { return unsupported("is_visible"); }
result<bool> window::is_focused() { return unsupported("is_focused"); }
result<bool> window::is_decorated() { return unsupported("is_decorated"); }
result<bool> window::is_resizable() { return unsupported("is_resizable"); }
result<void> window::hide() { return unsupported("hide"); }
result<void> window::minimize() { return unsupported("minimize"); }
result<void> window::maximize() { return unsupported("maximize"); }
result<void> window::unmaximize() { return unsupported("unmaximize"); }
result<void> window::center() { return unsupported("center"); }
result<void> window::close() { return unsupported("close"); }
result<void> window::set_title(const std::string&) { return unsupported("set_title"); }
result<void> window::set_decorations(bool) { return unsupported("set_decorations"); }
result<void> window::start_dragging() { return unsupported("start_dragging"); }

}  // namespace window_shell
