#pragma once
// The window shell: the platform layer beneath the host. It owns the event loop, the native
// windows and their web views, the command transport between the page and the host, events,
// a registry of shared state, single instance, deep links, shell-open, the asset protocol and the
// permission check for the UI. Nothing here mentions GTK; the backends live in gtk/ and fake/.
//
// The page API (defined only in pages of the app origin, and of the development origin when the
// UI comes from a dev server):
//   window.__TAVRIN__.invoke(name, args?) -> Promise: resolves with the JSON result, rejects with
//       the error as a plain string (e.g. "session changed", "command foo not found").
//   window.__TAVRIN__.listen(event, handler) -> unlisten(): handler receives {event, payload}.
// Names the UI may invoke:
//   - the host's own commands (registered with `CommandTable`), always allowed;
//   - the shell's built-in operations, named "plugin:<area>|<operation>" (see `namespace ops`),
//     allowed only when the context's permission grant for the calling window lists them;
//     anything else answers "<name> not allowed: …".
// Arguments of the built-in operations: window operations take none, except
// "plugin:window|set_size" {width, height} (physical pixels) and "plugin:window|set_decorations"
// {decorations: bool}; each acts on the calling window unless the args carry {label}.
// "plugin:shell|open" takes {path: "<address>"} and opens it only within the open scope;
// "plugin:deep-link|get_current" answers the start URLs (array of strings) or null;
// "plugin:app|version" (and name, identifier) answer strings; "plugin:event|emit" takes
// {event, payload}. A click on a link with target "_blank" to http(s), mailto or tel addresses
// goes to "plugin:shell|open" instead of opening inside the web view.
// A download the page starts (an anchor with a download attribute, a blob export) is saved in
// the user's download folder (see downloads.hpp); once it has ended the pages receive the event
// "tavrin-download-finished" with {saved: true, fileName, path} or {saved: false, fileName,
// message}.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "window_shell/geometry.hpp"
#include "window_shell/result.hpp"

namespace window_shell {

// Insertion-ordered, so command results keep their members in the documented order.
using json = nlohmann::ordered_json;  // NOLINT(readability-identifier-naming): the JSON library's
                                      // own spelling

// ---------------------------------------------------------------------------------------------
// Names of the built-in operations. A grant entry may also be "plugin:<area>|*" (the whole area).
namespace ops {
// application
inline constexpr std::string_view app_name = "plugin:app|name";
inline constexpr std::string_view app_version = "plugin:app|version";
inline constexpr std::string_view app_identifier = "plugin:app|identifier";
inline constexpr std::string_view app_bundle_type = "plugin:app|bundle_type";
inline constexpr std::string_view app_shell_version = "plugin:app|shell_version";
inline constexpr std::string_view app_register_listener = "plugin:app|register_listener";
inline constexpr std::string_view app_remove_listener = "plugin:app|remove_listener";
// launch links
inline constexpr std::string_view deep_link_get_current = "plugin:deep-link|get_current";
// events
inline constexpr std::string_view event_emit = "plugin:event|emit";
inline constexpr std::string_view event_emit_to = "plugin:event|emit_to";
inline constexpr std::string_view event_listen = "plugin:event|listen";
inline constexpr std::string_view event_unlisten = "plugin:event|unlisten";
// shell
inline constexpr std::string_view shell_open = "plugin:shell|open";
inline constexpr std::string_view shell_execute = "plugin:shell|execute";
// windows: queries
inline constexpr std::string_view window_get_all = "plugin:window|get_all_windows";
inline constexpr std::string_view window_available_monitors = "plugin:window|available_monitors";
inline constexpr std::string_view window_current_monitor = "plugin:window|current_monitor";
inline constexpr std::string_view window_primary_monitor = "plugin:window|primary_monitor";
inline constexpr std::string_view window_monitor_from_point = "plugin:window|monitor_from_point";
inline constexpr std::string_view window_cursor_position = "plugin:window|cursor_position";
inline constexpr std::string_view window_inner_position = "plugin:window|inner_position";
inline constexpr std::string_view window_outer_position = "plugin:window|outer_position";
inline constexpr std::string_view window_inner_size = "plugin:window|inner_size";
inline constexpr std::string_view window_outer_size = "plugin:window|outer_size";
inline constexpr std::string_view window_scale_factor = "plugin:window|scale_factor";
inline constexpr std::string_view window_theme = "plugin:window|theme";
inline constexpr std::string_view window_title = "plugin:window|title";
inline constexpr std::string_view window_is_always_on_top = "plugin:window|is_always_on_top";
inline constexpr std::string_view window_is_closable = "plugin:window|is_closable";
inline constexpr std::string_view window_is_decorated = "plugin:window|is_decorated";
inline constexpr std::string_view window_is_enabled = "plugin:window|is_enabled";
inline constexpr std::string_view window_is_focused = "plugin:window|is_focused";
inline constexpr std::string_view window_is_fullscreen = "plugin:window|is_fullscreen";
inline constexpr std::string_view window_is_maximizable = "plugin:window|is_maximizable";
inline constexpr std::string_view window_is_maximized = "plugin:window|is_maximized";
inline constexpr std::string_view window_is_minimizable = "plugin:window|is_minimizable";
inline constexpr std::string_view window_is_minimized = "plugin:window|is_minimized";
inline constexpr std::string_view window_is_resizable = "plugin:window|is_resizable";
inline constexpr std::string_view window_is_visible = "plugin:window|is_visible";
// windows: actions
inline constexpr std::string_view window_center = "plugin:window|center";
inline constexpr std::string_view window_close = "plugin:window|close";
inline constexpr std::string_view window_hide = "plugin:window|hide";
inline constexpr std::string_view window_show = "plugin:window|show";
inline constexpr std::string_view window_minimize = "plugin:window|minimize";
inline constexpr std::string_view window_unminimize = "plugin:window|unminimize";
inline constexpr std::string_view window_set_focus = "plugin:window|set_focus";
inline constexpr std::string_view window_set_size = "plugin:window|set_size";
inline constexpr std::string_view window_set_decorations = "plugin:window|set_decorations";
inline constexpr std::string_view window_start_dragging = "plugin:window|start_dragging";
inline constexpr std::string_view window_toggle_maximize = "plugin:window|toggle_maximize";
// windows: never granted to the UI by this product, listed so the refusal is testable
inline constexpr std::string_view window_set_title = "plugin:window|set_title";
inline constexpr std::string_view window_maximize = "plugin:window|maximize";
inline constexpr std::string_view window_unmaximize = "plugin:window|unmaximize";
inline constexpr std::string_view window_set_position = "plugin:window|set_position";
inline constexpr std::string_view window_set_fullscreen = "plugin:window|set_fullscreen";
// web views
inline constexpr std::string_view webview_get_all = "plugin:webview|get_all_webviews";
inline constexpr std::string_view webview_position = "plugin:webview|webview_position";
inline constexpr std::string_view webview_size = "plugin:webview|webview_size";
inline constexpr std::string_view webview_toggle_devtools =
    "plugin:webview|internal_toggle_devtools";
// whole areas this shell exposes no operations of (yet); a grant may still list them
inline constexpr std::string_view image_all = "plugin:image|*";
inline constexpr std::string_view menu_all = "plugin:menu|*";
inline constexpr std::string_view path_all = "plugin:path|*";
inline constexpr std::string_view resources_close = "plugin:resources|close";
inline constexpr std::string_view tray_all = "plugin:tray|*";
}  // namespace ops

// ---------------------------------------------------------------------------------------------
// Static application context: built once at startup and handed to the backend read-only.

struct AppIdentity {
    std::string product_name;
    std::string version;
    std::string identifier;  // bundle identifier, e.g. "com.tavrin.ads"; names data dirs too
    std::string package_name;
    std::string authors;
    std::string description;
};

enum class WindowTheme { system, light, dark };

// A window definition. Sizes are logical pixels (multiplied by the monitor's scale factor).
struct WindowConfig {
    std::string label;
    std::string title;
    std::string url = "index.html";  // a path of the app origin, or an absolute URL
    double width = 800;
    double height = 600;
    std::optional<double> min_width;
    std::optional<double> min_height;
    bool visible = true;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool decorations = true;
    bool shadow = true;
    bool focus = true;
    bool center = false;
    bool fullscreen = false;
    bool maximized = false;
    bool transparent = false;
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool drag_drop_enabled = true;
    WindowTheme theme = WindowTheme::system;
};

// One file of the UI, Brotli-compressed; `path` is the request path ("/index.html").
struct EmbeddedAsset {
    std::string_view path;
    std::span<const std::uint8_t> brotli;
};

struct AssetTable {
    std::span<const EmbeddedAsset> entries;
    const EmbeddedAsset* find(std::string_view path) const;
};

// Operations of `ops` (or "plugin:<area>|*") that pages of the app origin in the named windows
// may invoke.
struct PermissionGrant {
    std::vector<std::string> windows;
    std::vector<std::string> operations;
};

struct Context {
    AppIdentity identity;
    std::vector<WindowConfig> windows;
    std::vector<std::string> deep_link_schemes;  // e.g. {"tavrin-ads"}
    // Sibling apps' schemes: a page navigating to such a link hands it to the system's handler
    // instead of loading it (e.g. the launcher's upgrade link).
    std::vector<std::string> sibling_schemes;
    std::string open_scope;  // ECMAScript regex matched against the whole address
    std::vector<PermissionGrant> grants;
    AssetTable assets;
};

// Sent to the pages when a download has ended (see the page API above).
inline constexpr std::string_view download_finished_event = "tavrin-download-finished";

// The app's own origin; the embedded asset table is served here.
inline constexpr std::string_view app_scheme = "tavrin-app";
inline constexpr std::string_view app_origin = "tavrin-app://localhost";

// ---------------------------------------------------------------------------------------------
// Windows

struct Monitor {
    std::string name;
    Rect bounds;     // physical pixels
    Rect work_area;  // physical pixels, without panels and docks
    double scale_factor = 1.0;
};

enum class WindowKind { webview, plain };

enum class WindowEventKind {
    // The window is on screen. A frame the window manager adds is known from here on; while the
    // window is hidden its outer size is its inner size.
    shown,
    moved,
    resized,
    scale_factor_changed,
    focused,
    unfocused,
    close_requested,
    destroyed,
    theme_changed,
    drag_drop,
};

struct WindowEvent {
    WindowEventKind kind;
    PhysicalPosition position;  // moved
    PhysicalSize size;          // resized
    double scale_factor = 1.0;  // scale_factor_changed
};

using WindowEventHandler = std::function<void(const WindowEvent&)>;
using SubscriptionId = std::uint64_t;

// A native window. Queries and actions are called on the main loop; events are delivered there.
// Operations a backend does not support answer a failure rather than crashing.
class Window {
  public:
    virtual ~Window() = default;

    virtual const std::string& label() const = 0;
    virtual WindowKind kind() const = 0;

    virtual Result<bool> is_maximized() = 0;
    virtual Result<bool> is_fullscreen() = 0;
    virtual Result<std::optional<Monitor>> current_monitor() = 0;
    virtual Result<std::optional<Monitor>> primary_monitor() = 0;
    virtual Result<PhysicalSize> inner_size() = 0;
    virtual Result<PhysicalSize> outer_size() = 0;
    virtual Result<void> set_min_size(PhysicalSize size) = 0;
    virtual Result<void> set_size(PhysicalSize size) = 0;
    virtual Result<void> set_outer_position(PhysicalPosition position) = 0;
    virtual Result<void> show() = 0;
    virtual Result<void> unminimize() = 0;
    virtual Result<void> set_focus() = 0;

    virtual SubscriptionId on_window_event(WindowEventHandler handler) = 0;
    virtual void remove_window_event_handler(SubscriptionId id) = 0;

    // Further queries and actions the UI may be granted; defaults answer "not supported".
    virtual Result<std::vector<Monitor>> available_monitors();
    virtual Result<PhysicalPosition> inner_position();
    virtual Result<PhysicalPosition> outer_position();
    virtual Result<double> scale_factor();
    virtual Result<std::string> title();
    virtual Result<bool> is_minimized();
    virtual Result<bool> is_visible();
    virtual Result<bool> is_focused();
    virtual Result<bool> is_decorated();
    virtual Result<bool> is_resizable();
    virtual Result<void> hide();
    virtual Result<void> minimize();
    virtual Result<void> maximize();
    virtual Result<void> unmaximize();
    virtual Result<void> center();
    virtual Result<void> close();
    virtual Result<void> set_title(const std::string& title);
    virtual Result<void> set_decorations(bool decorated);
    virtual Result<void> start_dragging();

    // A close the user asks for (the window manager's close button) goes ahead unless the filter
    // answers false; `close()` itself is never held. The filter runs on the main loop, after the
    // close-requested event has reached the window's handlers.
    using CloseRequestFilter = std::function<bool()>;
    void set_close_request_filter(CloseRequestFilter filter) { m_close_filter = std::move(filter); }
    // For backends: whether the user's close request goes ahead now.
    bool close_request_allowed() const { return !m_close_filter || m_close_filter(); }

  private:
    CloseRequestFilter m_close_filter;
};

// ---------------------------------------------------------------------------------------------
// Shared state by type. A lookup of a type that was never registered is a programming error and
// stops the process with the shell's missing-state message.

class StateRegistry {
  public:
    template <class T>
    void manage(T value) {
        std::lock_guard lock(m_mutex);
        m_states.try_emplace(std::type_index(typeid(T)), std::make_shared<T>(std::move(value)));
    }

    template <class T>
    T& get() const {
        return *static_cast<T*>(find(std::type_index(typeid(T))));
    }

    template <class T>
    bool has() const {
        std::lock_guard lock(m_mutex);
        return m_states.contains(std::type_index(typeid(T)));
    }

  private:
    void* find(std::type_index type) const;  // stops the process when missing

    mutable std::mutex m_mutex;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_states;
};

// ---------------------------------------------------------------------------------------------
// The application as handlers see it.

using ListenerId = std::uint64_t;
using EventHandler = std::function<void(const json& payload)>;

class AppHandle {
  public:
    virtual ~AppHandle() = default;

    virtual const Context& config() const = 0;
    virtual std::shared_ptr<Window> get_window(std::string_view label) = 0;

    // Sends an event to every listener: the pages' `listen` handlers and native listeners.
    // Callable from any thread.
    virtual Result<void> emit(std::string_view event, const json& payload) = 0;
    // Native listener; called on the main loop.
    virtual ListenerId listen(std::string event, EventHandler handler) = 0;
    virtual void unlisten(ListenerId id) = 0;

    // Runs `work` on the main loop (at once when called there). Callable from any thread.
    virtual void run_on_main(std::function<void()> work) = 0;

    // Deep links: the URLs of a registered scheme the first start received as arguments, or none
    // when it received none.
    virtual std::optional<std::vector<std::string>> deep_link_current() const = 0;
    // URLs opened while running arrive as a JSON list of strings. On this platform they come from
    // navigations of a web view to a registered scheme; a second start's arguments are NOT
    // delivered here, only to the second-launch handler, so each URL is routed once.
    virtual ListenerId on_open_url(EventHandler handler) = 0;

    virtual StateRegistry& states() = 0;

    template <class T>
    T& state() {
        return states().get<T>();
    }
};

// ---------------------------------------------------------------------------------------------
// Commands

// Named arguments of one invocation. Extraction rejects a missing or mistyped argument with the
// shell's own argument error, so a command decodes everything before it runs.
class CommandArgs {
  public:
    CommandArgs(std::string command, json args);

    const std::string& command() const { return m_command; }
    const json& raw() const { return m_args; }

    Result<std::string> required_string(std::string_view key) const;
    Result<std::optional<std::string>> optional_string(std::string_view key) const;
    Result<std::int64_t> required_int64(std::string_view key) const;
    Result<bool> required_bool(std::string_view key) const;
    Result<double> required_number(std::string_view key) const;
    Result<std::vector<std::string>> required_string_array(std::string_view key) const;
    // Present and not null: the object; null or absent: none; anything else: argument error.
    Result<std::optional<json>> optional_object(std::string_view key) const;
    Result<json> required_any(std::string_view key) const;

    // The shell's own argument errors, for a command whose arguments are decoded by a reader of
    // its own: `expected` says what the argument must be, e.g. "a string".
    Failure<std::string> missing(std::string_view key) const;
    Failure<std::string> mistyped(std::string_view key, std::string_view expected) const;

  private:
    std::string m_command;
    json m_args;
};

using CommandResult = Result<json>;  // failure message: the plain-string error the page sees
using CommandHandler = std::function<CommandResult(AppHandle& app, const CommandArgs& args)>;

// Where a command runs. Quick ones answer at once on the main loop. One that may wait (a lock
// held by another app, the disk) runs on the application's worker thread instead, one at a time
// in the order the pages invoked them; the page's promise settles when it is done, and the
// window keeps painting and answering other commands meanwhile. Its handler must not touch
// windows or web views (hand such work to `run_on_main`).
enum class CommandThread { main_loop, worker };

// Exact-name dispatch of the host's own commands.
class CommandTable {
  public:
    CommandTable& add(std::string name, CommandHandler handler,
                      CommandThread thread = CommandThread::main_loop);
    bool contains(std::string_view name) const;
    // None when the name is not in the table.
    std::optional<CommandThread> thread_of(std::string_view name) const;
    // None when the name is not in the table (the shell then answers its not-found error).
    std::optional<CommandResult> dispatch(AppHandle& app, const std::string& name,
                                          const json& args) const;

  private:
    struct entry {
        CommandHandler handler;
        CommandThread thread;
    };
    std::unordered_map<std::string, entry> m_handlers;
};

// The not-found error text for a command name.
std::string command_not_found(std::string_view name);

// ---------------------------------------------------------------------------------------------
// Building and running

using SecondLaunchHandler = std::function<void(AppHandle& app, std::vector<std::string> args,
                                               std::string working_directory)>;
using SetupHook = std::function<Result<void>(AppHandle& app)>;

enum class Facility {
    single_instance,
    deep_link,
    shell_open,
    state,
    invoke_handler,
    setup,
};

struct Registration {
    Facility kind;
    std::string name;  // state: the registered type's name; otherwise the facility's name
};

// Where the main window's document comes from.
struct FrontendSource {
    std::string dev_url;  // empty: the embedded asset table; else e.g. "http://127.0.0.1:5110"
};

// Everything a backend needs to build the application, collected by the builder in order.
struct AppSpec {
    std::vector<Registration> registrations;
    std::optional<SecondLaunchHandler> single_instance;
    bool deep_link = false;
    bool shell_open = false;
    std::shared_ptr<StateRegistry> states = std::make_shared<StateRegistry>();
    CommandTable commands;
    std::optional<SetupHook> setup;
    FrontendSource frontend;
};

class Backend;

// A readable type name for messages and the registration list.
std::string demangle(const char* mangled_name);

class Builder {
  public:
    Builder& plugin_single_instance(SecondLaunchHandler handler);
    Builder& plugin_deep_link();
    Builder& plugin_shell_open();
    Builder& invoke_handler(CommandTable commands);
    Builder& setup(SetupHook hook);
    Builder& frontend(FrontendSource source);

    template <class T>
    Builder& manage(T value) {
        m_spec.states->manage<T>(std::move(value));
        m_spec.registrations.push_back({Facility::state, demangle(typeid(T).name())});
        return *this;
    }

    const std::vector<Registration>& registrations() const { return m_spec.registrations; }

    // Builds the application from the registrations and the context, runs the setup hook and the
    // event loop until the last window closes. Answers the process exit status, or the shell's
    // error when building or running failed.
    Result<int> run(Backend& target, const Context& ctx) &&;

  private:
    AppSpec m_spec;
};

// A platform implementation (gtk/ or fake/).
class Backend {
  public:
    virtual ~Backend() = default;
    virtual Result<int> run(AppSpec spec, const Context& ctx) = 0;
};

// ---------------------------------------------------------------------------------------------
// Helpers shared by the backends (plain C++, tested without a display)

// Whether `address` matches the open scope as a whole string. An invalid pattern matches nothing.
bool open_scope_allows(const std::string& scope, const std::string& address);

// Whether `operation` is granted to window `label` by any of `grants`.
bool is_granted(const std::vector<PermissionGrant>& grants, std::string_view label,
                std::string_view operation);

// The refusal text of an operation the grant does not list.
std::string not_allowed(std::string_view operation, std::string_view label);

// Arguments of a first start that are URLs of one of `schemes` (scheme compared ignoring case).
std::vector<std::string> deep_link_urls(std::span<const std::string> args,
                                        std::span<const std::string> schemes);

// A served UI file: decompressed bytes and a content type chosen by extension.
struct ServedAsset {
    std::string bytes;
    std::string content_type;
};
Result<ServedAsset> serve_asset(const AssetTable& table, std::string_view path);

}  // namespace window_shell
