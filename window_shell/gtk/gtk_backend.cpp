/*
 * Runs the application on GTK and WebKit. Backend::run first settles single-instance handling,
 * where a secondary launch forwards its arguments and returns. Otherwise it initialises GTK,
 * builds a GtkApp, creates its web context and then each window, listens for later launches, runs
 * the setup hook and enters gtk_main. Pages load from the app scheme, which on_scheme_request
 * serves from the configured assets, and call the host through the "tavrin" script-message
 * channel, where the page's origin and key are checked before invoke_async runs the command and a
 * PendingReply answers it. Events travel back through deliver_to_pages, and the main loop quits
 * once on_destroy finds no live window.
 */
#include "window_shell/gtk_backend.hpp"

#include <gtk/gtk.h>
#include <malloc.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "gtk_downloads.hpp"
#include "gtk_handles.hpp"
#include "gtk_window.hpp"
#include "window_shell/app_core.hpp"
#include "window_shell/bridge.hpp"
#include "window_shell/single_instance.hpp"

namespace window_shell::gtk {

namespace {

// Must match the detail in the "script-message-with-reply-received::tavrin" signal connected in
// create_window; if one changes without the other, no page message reaches on_script_message.
constexpr const char* message_channel = "tavrin";

// Work handed to the main loop from any thread.
gboolean run_work(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    // Removing the source makes each piece of work run once; drop_work then frees the boxed
    // function.
    return G_SOURCE_REMOVE;
}
// Destroy notify for run_on_main's source: it frees the heap copy of the work once GLib is done
// with it, so run_work must not delete it too.
void drop_work(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

// For example, base "/tmp/data" and identifier "app.id" give "/tmp/data/app.id/webkit", so each
// identifier gets its own WebKit storage.
std::string user_dir(const char* base, const std::string& identifier) {
    return (std::filesystem::path(base) / identifier / "webkit").string();
}

class GtkApp final : public AppCore {
  public:
    // m_options is kept as a reference, so the Options passed in must outlive the app;
    // Backend::run passes its own member. m_key is the value the injected bridge script carries
    // and on_script_message compares.
    GtkApp(AppSpec spec, const Context& ctx, const Options& opts)
        : AppCore(std::move(spec), ctx, opts.args), m_options(opts), m_key(bridge_key()) {}

    ~GtkApp() override {
        // Expiring m_alive first makes the download callback drop any outcome that arrives during
        // teardown, instead of emitting through a half-destroyed app.
        m_alive.reset();
        // A pending trim timer would otherwise fire later with a dangling this.
        if (m_heap_release != 0) g_source_remove(m_heap_release);
        stop_worker();
        release_states();
        for (auto& w : m_windows) {
            GtkWindow* native = w->native();
            if (native == nullptr) continue;
            // Handlers are disconnected before the widget is destroyed, so on_destroy does not run
            // during teardown and cannot call gtk_main_quit or walk m_windows mid-destruction.
            g_signal_handlers_disconnect_by_data(native, this);
            if (WebKitWebView* view = w->view()) {
                g_signal_handlers_disconnect_by_data(view, this);
                g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view),
                                                     this);
            }
            gtk_widget_destroy(GTK_WIDGET(native));
            // The record stays in m_windows with no native, which get_window and all_windows treat
            // as gone.
            w->forget_native();
        }
    }

    Result<void> create_web_context();
    void trust_loopback_certificate();
    Result<void> create_window(const WindowConfig& config);

    // Destroyed windows stay in m_windows, so the native check skips them; if labels repeat, the
    // first live one wins.
    std::shared_ptr<Window> get_window(std::string_view label) override {
        for (auto& w : m_windows) {
            if (w->label() == label && w->native() != nullptr) return w;
        }
        return nullptr;
    }

    // On the default context, work requested from the thread that owns it runs at once; from any
    // other thread it is queued and runs on the main loop.
    void run_on_main(std::function<void()> work) override {
        g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &run_work,
                                   new std::function<void()>(std::move(work)), &drop_work);
    }

    // Signal handlers
    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
    static gboolean on_script_message(WebKitUserContentManager* manager, JSCValue* value,
                                      WebKitScriptMessageReply* reply, gpointer self);
    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static void on_title(WebKitWebView* view, GParamSpec*, gpointer self);
    static void on_destroy(GtkWidget* widget, gpointer self);
    static gboolean on_web_process_terminated(WebKitWebView* view,
                                              WebKitWebProcessTerminationReason reason,
                                              gpointer self);

  protected:
    void deliver_to_pages(std::string_view event, const json& payload,
                          std::string_view target_label) override {
        // The script is built once on the calling thread and the target is copied into a string,
        // because the string_view may not outlive this call.
        run_on_main([this, script = bridge_emit_script(event, payload),
                     target = std::string(target_label)] {
            for (auto& w : m_windows) {
                // An empty target sends the event to every window.
                if (!target.empty() && w->label() != target) continue;
                WebKitWebView* view = w->view();
                // A view that has navigated away from a trusted origin, or has loaded nothing,
                // never receives host events.
                if (view == nullptr || !page_is_trusted(view)) continue;
                webkit_web_view_evaluate_javascript(view, script.c_str(),
                                                    static_cast<gssize>(script.size()), nullptr,
                                                    nullptr, nullptr, nullptr, nullptr);
            }
        });
    }

    Result<void> open_with_system(const std::string& address) override {
        GError* raw = nullptr;
        // The URI goes to the desktop's default handler for its scheme.
        const gboolean opened = g_app_info_launch_default_for_uri(address.c_str(), nullptr, &raw);
        GerrorPtr error(raw);
        if (!opened) {
            // When GLib reports failure without a GError, the fixed text stands in for its
            // message.
            return failure("cannot open " + address + ": " +
                           (error ? error->message : "no handler for it"));
        }
        return success();
    }

    // Only windows whose native is still alive are handed out.
    std::vector<std::shared_ptr<Window>> all_windows() override {
        std::vector<std::shared_ptr<Window>> out;
        for (auto& w : m_windows) {
            if (w->native() != nullptr) out.push_back(w);
        }
        return out;
    }

  private:
    // Serving the page's files and building its first frames leave free memory in the heap that
    // glibc keeps; once loading has been quiet for a second it goes back to the system.
    void release_heap_soon() {
        // Each new request pushes the trim back: requests at 0.0 s, 0.4 s and 0.9 s lead to a
        // single malloc_trim at about 1.9 s.
        if (m_heap_release != 0) g_source_remove(m_heap_release);
        m_heap_release = g_timeout_add(
            1000,
            [](gpointer self) -> gboolean {
                // The id is cleared before the source ends, so the destructor and the next re-arm
                // never remove a source that has already finished.
                static_cast<GtkApp*>(self)->m_heap_release = 0;
                malloc_trim(0);
                return G_SOURCE_REMOVE;
            },
            this);
    }

    void report_download(const DownloadOutcome& outcome) {
        // A saved file gives {"saved":true,"fileName":…,"path":…}; a failed one carries "message"
        // in place of "path".
        json payload{{"saved", outcome.saved}, {"fileName", outcome.file_name}};
        if (outcome.saved) {
            payload["path"] = outcome.path;
        } else {
            payload["message"] = outcome.message;
        }
        (void)emit(download_finished_event, payload);
    }

    // A view with no URI yet counts as untrusted.
    bool page_is_trusted(WebKitWebView* view) const {
        const char* uri = webkit_web_view_get_uri(view);
        return uri != nullptr && is_trusted_origin(origin_of(uri));
    }

    std::string document_url(const WindowConfig& config) const {
        const std::string& dev = spec().frontend.dev_url;
        if (config.url.find("://") != std::string::npos) return config.url;
        std::string path = config.url == "index.html" ? std::string() : config.url;
        if (!dev.empty()) return dev + "/" + path;
        return std::string(app_origin) + "/" + path;
    }

    GtkShellWindow* window_of_view(WebKitWebView* view) {
        for (auto& w : m_windows) {
            if (w->view() == view) return w.get();
        }
        return nullptr;
    }

    // The message signal names only the content manager; create_window gives each view its own
    // manager, so a match identifies one window.
    GtkShellWindow* window_of_manager(WebKitUserContentManager* manager) {
        for (auto& w : m_windows) {
            if (w->view() != nullptr &&
                webkit_web_view_get_user_content_manager(w->view()) == manager) {
                return w.get();
            }
        }
        return nullptr;
    }

    const Options& m_options;
    std::string m_key;
    GobjectPtr<WebKitWebContext> m_web_context;
    // Callbacks that may outlive the app hold a weak_ptr to this and check whether it has expired.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);  // gone once tearing down
    guint m_heap_release = 0;                                      // pending timeout, or 0
    std::vector<std::shared_ptr<GtkShellWindow>> m_windows;
};

Result<void> GtkApp::create_web_context() {
    const std::string& id = config().identity.identifier;
    // Data and cache directories go under the user's XDG data and cache directories, separate per
    // identifier.
    const std::string data = user_dir(g_get_user_data_dir(), id);
    const std::string cache = user_dir(g_get_user_cache_dir(), id);
    GobjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    // One long-lived document: rather than grow until the machine runs short, the web and
    // network processes give back caches and collect garbage once they pass a third of 256 MB,
    // and do so urgently past half of it. Nothing is ever killed. Checked every 10 s.
    std::unique_ptr<WebKitMemoryPressureSettings, decltype(&webkit_memory_pressure_settings_free)>
        pressure(webkit_memory_pressure_settings_new(), &webkit_memory_pressure_settings_free);
    // With a 256 MB limit, the thresholds below work out to about 84 MB for the conservative one
    // and 128 MB for the strict one.
    webkit_memory_pressure_settings_set_memory_limit(pressure.get(), 256);
    webkit_memory_pressure_settings_set_conservative_threshold(pressure.get(), 0.33);
    webkit_memory_pressure_settings_set_strict_threshold(pressure.get(), 0.5);
    webkit_memory_pressure_settings_set_kill_threshold(pressure.get(), 0);
    webkit_memory_pressure_settings_set_poll_interval(pressure.get(), 10);
    // The same settings object serves the network process here and the web processes through the
    // context property below.
    webkit_website_data_manager_set_memory_pressure_settings(pressure.get());
    m_web_context.reset(WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(),
                     "memory-pressure-settings", pressure.get(), nullptr)));
    // Failing here returns before any download handling or scheme registration has been attached.
    if (!m_web_context) return failure("cannot create the web context");
    // A download cancelled while the application goes away reports to nobody.
    save_downloads(m_web_context.get(),
                   [this, alive = std::weak_ptr<bool>(m_alive)](const DownloadOutcome& outcome) {
                       if (!alive.expired()) report_download(outcome);
                   });
    // One document at a time; no need to keep pages of other documents around.
    webkit_web_context_set_cache_model(m_web_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // The handler receives this with no destroy notify; that works because the app owns the
    // context and the context cannot outlive it.
    webkit_web_context_register_uri_scheme(m_web_context.get(), std::string(app_scheme).c_str(),
                                           &GtkApp::on_scheme_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(m_web_context.get());
    // Marked secure so the app scheme is treated like https for mixed-content rules, and
    // CORS-enabled so its pages can take part in cross-origin requests.
    webkit_security_manager_register_uri_scheme_as_secure(security,
                                                          std::string(app_scheme).c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security,
                                                                std::string(app_scheme).c_str());
    // This needs m_web_context, so it has to come after the context exists.
    trust_loopback_certificate();
    return success();
}

void GtkApp::trust_loopback_certificate() {
    const std::string& file = m_options.loopback_certificate;
    // With no certificate configured, nothing extra is trusted.
    if (file.empty()) return;
    GError* error = nullptr;
    GobjectPtr<GTlsCertificate> certificate(g_tls_certificate_new_from_file(file.c_str(), &error));
    if (!certificate) {
        // Only uploads to the local service need it; the program runs on without.
        std::fprintf(stderr, "tavrin-ads: cannot read the certificate %s: %s\n", file.c_str(),
                     error != nullptr ? error->message : "unknown error");
        g_clear_error(&error);
        return;
    }
    // Trust is granted per host name, so only these two spellings of the loopback host accept the
    // certificate.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        webkit_web_context_allow_tls_certificate_for_host(m_web_context.get(), certificate.get(),
                                                          host);
    }
}

// The steps run in this order: window properties, the bridge scripts and message channel, the
// settings, then the view and its signals, registration in m_windows, the load, and finally the
// show.
Result<void> GtkApp::create_window(const WindowConfig& config) {
    GtkWidget* toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);  // owned by GTK's toplevel list
    if (toplevel == nullptr) return failure("cannot create window " + config.label);
    GtkWindow* native = GTK_WINDOW(toplevel);
    gtk_window_set_title(native, config.title.c_str());
    gtk_window_set_default_size(native, static_cast<int>(std::lround(config.width)),
                                static_cast<int>(std::lround(config.height)));
    // When only one minimum is given, the other falls back to 1 px: min_width 800 alone yields a
    // minimum of 800×1.
    if (config.min_width || config.min_height) {
        GdkGeometry hints{};
        hints.min_width = static_cast<int>(std::lround(config.min_width.value_or(1)));
        hints.min_height = static_cast<int>(std::lround(config.min_height.value_or(1)));
        gtk_window_set_geometry_hints(native, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_resizable(native, config.resizable ? TRUE : FALSE);
    gtk_window_set_decorated(native, config.decorations ? TRUE : FALSE);
    gtk_window_set_deletable(native, config.closable ? TRUE : FALSE);
    gtk_window_set_focus_on_map(native, config.focus ? TRUE : FALSE);
    gtk_window_set_keep_above(native, config.always_on_top ? TRUE : FALSE);
    gtk_window_set_keep_below(native, config.always_on_bottom ? TRUE : FALSE);
    if (config.center) gtk_window_set_position(native, GTK_WIN_POS_CENTER);
    // Requested before the window is shown, these states take effect when it is mapped.
    if (config.maximized) gtk_window_maximize(native);
    if (config.fullscreen) gtk_window_fullscreen(native);

    GobjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    std::vector<std::string> origins{std::string(app_origin)};
    // Trusted origins are the app origin plus the dev server's origin, when one is configured.
    if (!spec().frontend.dev_url.empty()) origins.push_back(origin_of(spec().frontend.dev_url));
    const std::string script = bridge_script(m_key, origins);
    // WebKit's filter matches scheme and host only; the script itself checks the whole origin.
    std::vector<std::string> patterns;
    for (const auto& origin : origins) {
        const auto authority = origin.find("://") + 3;
        const auto port = origin.find(':', authority);
        patterns.push_back(origin.substr(0, port) + "/*");
    }
    std::vector<const char*> allow;
    for (const auto& p : patterns) allow.push_back(p.c_str());
    // webkit_user_script_new expects a null-terminated list; the pointers refer into patterns,
    // which stays alive for the call.
    allow.push_back(nullptr);
    // Injected into the top frame at document start, so the bridge exists before any page script
    // runs; subframes never get it.
    std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)> user_script(
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow.data(), nullptr),
        &webkit_user_script_unref);
    webkit_user_content_manager_add_script(content.get(), user_script.get());
    // The test script runs at document end, after the bridge and the page's own markup are in
    // place.
    if (!m_options.test_script.empty()) {
        std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)> test_script(
            webkit_user_script_new(
                m_options.test_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, allow.data(), nullptr),
            &webkit_user_script_unref);
        webkit_user_content_manager_add_script(content.get(), test_script.get());
    }
    g_signal_connect(content.get(), "script-message-with-reply-received::tavrin",
                     G_CALLBACK(&GtkApp::on_script_message), this);
    // Registering the channel lets page scripts post to it; their replies arrive through the
    // detailed signal connected above.
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content.get(), message_channel, nullptr);

    GobjectPtr<WebKitSettings> settings(webkit_settings_new());
    // Any setting other than always turns acceleration off entirely, never on demand.
    webkit_settings_set_hardware_acceleration_policy(
        settings.get(), m_options.acceleration == HardwareAcceleration::always
                            ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                            : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // Developer tools are available only when a dev server URL is configured.
    webkit_settings_set_enable_developer_extras(settings.get(),
                                                spec().frontend.dev_url.empty() ? FALSE : TRUE);
    webkit_settings_set_javascript_can_access_clipboard(settings.get(), TRUE);
    // One document of forms, tables and SVG charts: features it never uses stay off, so the web
    // process neither loads nor keeps what they need (GPU contexts, media pipelines, caches of
    // pages left behind).
    webkit_settings_set_enable_webgl(settings.get(), FALSE);
    webkit_settings_set_enable_2d_canvas_acceleration(settings.get(), FALSE);
    webkit_settings_set_enable_webaudio(settings.get(), FALSE);
    webkit_settings_set_enable_media(settings.get(), FALSE);
    webkit_settings_set_enable_media_stream(settings.get(), FALSE);
    webkit_settings_set_enable_mediasource(settings.get(), FALSE);
    webkit_settings_set_enable_encrypted_media(settings.get(), FALSE);
    webkit_settings_set_enable_webrtc(settings.get(), FALSE);
    webkit_settings_set_enable_html5_database(settings.get(), FALSE);
    webkit_settings_set_enable_page_cache(settings.get(), FALSE);
    // Page console output goes to standard output where someone is looking: development and
    // test hosts.
    webkit_settings_set_enable_write_console_messages_to_stdout(
        settings.get(),
        spec().frontend.dev_url.empty() && m_options.title_log_path.empty() ? FALSE : TRUE);

    GtkWidget* view_widget = GTK_WIDGET(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", m_web_context.get(), "user-content-manager",
        content.get(), "settings", settings.get(), nullptr));  // floating; the window sinks it
    WebKitWebView* view = WEBKIT_WEB_VIEW(view_widget);
    gtk_container_add(GTK_CONTAINER(native), view_widget);
    gtk_widget_show(view_widget);
    // All view and window signals carry this as data, which is how the destructor finds and
    // disconnects them.
    g_signal_connect(view, "decide-policy", G_CALLBACK(&GtkApp::on_decide_policy), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(&GtkApp::on_web_process_terminated),
                     this);
    // Title changes are logged only when a log path is set.
    if (!m_options.title_log_path.empty()) {
        g_signal_connect(view, "notify::title", G_CALLBACK(&GtkApp::on_title), this);
    }
    g_signal_connect(native, "destroy", G_CALLBACK(&GtkApp::on_destroy), this);

    // Realised while hidden, so monitor queries work before the first show.
    gtk_widget_realize(toplevel);
    // The window is recorded before the load starts, so handlers triggered by loading can already
    // find it in m_windows.
    m_windows.push_back(std::make_shared<GtkShellWindow>(config.label, native, view));
    webkit_web_view_load_uri(view, document_url(config).c_str());
    if (config.visible) gtk_widget_show(toplevel);
    return success();
}

void GtkApp::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
    auto* app = static_cast<GtkApp*>(self);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto fail_request = [request](GIOErrorEnum code, const std::string& message) {
        GerrorPtr error(g_error_new_literal(G_IO_ERROR, code, message.c_str()));
        webkit_uri_scheme_request_finish_error(request, error.get());
    };
    // Requests on the app scheme for any other host are refused as not found.
    if (uri == nullptr || origin_of(uri) != app_origin) {
        fail_request(G_IO_ERROR_NOT_FOUND, "unknown host in " + std::string(uri ? uri : ""));
        return;
    }
    // A request without a path is served the root.
    auto served = serve_asset(app->config().assets, path != nullptr ? path : "/");
    if (!served) {
        fail_request(G_IO_ERROR_NOT_FOUND, served.error());
        return;
    }
    const auto size = static_cast<gint64>(served->bytes.size());
    // The asset bytes move into a heap string that the GBytes owns and frees through the callback
    // when its last reference drops, so the body is never copied.
    auto* body = new std::string(std::move(served->bytes));
    std::unique_ptr<GBytes, decltype(&g_bytes_unref)> bytes(
        g_bytes_new_with_free_func(
            body->data(), body->size(),
            [](gpointer data) { delete static_cast<std::string*>(data); }, body),
        &g_bytes_unref);
    GobjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GobjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_content_type(response.get(), served->content_type.c_str());
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    webkit_uri_scheme_request_finish_with_response(request, response.get());
    // Each served file re-arms the delayed heap trim.
    app->release_heap_soon();
}

// A page's pending promise: the reply may come later, from the main loop, once a command of the
// worker thread is done, so it keeps the reply and the script context alive until then.
class PendingReply {
  public:
    // Takes its own references on the reply and on the script context, so both stay valid after
    // the signal handler returns.
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : m_reply(webkit_script_message_reply_ref(reply), &webkit_script_message_reply_unref),
          m_context(JSC_CONTEXT(g_object_ref(context))) {}

    // The outcome is turned into reply text by bridge_reply and handed to the page as a JavaScript
    // string, settling its promise.
    void answer(const CommandResult& outcome) const {
        const std::string text = bridge_reply(outcome);
        GobjectPtr<JSCValue> js(jsc_value_new_string(m_context.get(), text.c_str()));
        webkit_script_message_reply_return_value(m_reply.get(), js.get());
    }

  private:
    std::unique_ptr<WebKitScriptMessageReply, decltype(&webkit_script_message_reply_unref)> m_reply;
    GobjectPtr<JSCContext> m_context;
};

// Checks run in order: the page's origin, then that the message is a string, then parsing and the
// key. Every refusal is answered at once, and TRUE tells WebKit the reply is being handled even
// when it comes later.
gboolean GtkApp::on_script_message(WebKitUserContentManager* manager, JSCValue* value,
                                   WebKitScriptMessageReply* reply, gpointer self) {
    auto* app = static_cast<GtkApp*>(self);
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    // Captures by reference because it is used only before this function returns; the asynchronous
    // path below copies pending instead.
    auto answer = [&pending](const CommandResult& outcome) { pending->answer(outcome); };
    GtkShellWindow* w = app->window_of_manager(manager);
    if (w == nullptr || w->view() == nullptr || !app->page_is_trusted(w->view())) {
        answer(failure("invocation refused: this page may not call the host"));
        return TRUE;
    }
    if (!jsc_value_is_string(value)) {
        answer(failure("invocation refused: malformed message"));
        return TRUE;
    }
    GcharPtr text(jsc_value_to_string(value));
    auto message = parse_bridge_message(text.get());
    // A wrong key draws the same answer as a malformed message, so a page cannot tell the two
    // apart.
    if (!message || message->key != app->m_key) {
        answer(failure("invocation refused: malformed message"));
        return TRUE;
    }
    app->invoke_async(w->label(), message->command, message->args,
                      [pending](const CommandResult& outcome) { pending->answer(outcome); });
    return TRUE;
}

gboolean GtkApp::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer self) {
    auto* app = static_cast<GtkApp*>(self);
    // Response and other decision types get WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // Deep links are checked first, then sibling links, then new-window requests; any other
    // navigation proceeds normally.
    if (uri != nullptr && app->is_deep_link(uri)) {
        // Our own links never load in the page; they are delivered as opened URLs.
        webkit_policy_decision_ignore(decision);
        app->open_urls({uri});
        return TRUE;
    }
    if (uri != nullptr && app->is_sibling_link(uri)) {
        // Another app of the platform takes it; loading it would replace the UI with an error page.
        webkit_policy_decision_ignore(decision);
        // A failed handoff is only logged, and the page stays where it is.
        if (auto opened = app->open_with_system(uri); !opened) {
            std::fprintf(stderr, "[window-shell] cannot hand %s to the system: %s\n", uri,
                         opened.error().c_str());
        }
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);  // no second window inside the app
        return TRUE;
    }
    return FALSE;
}

void GtkApp::on_title(WebKitWebView* view, GParamSpec*, gpointer self) {
    auto* app = static_cast<GtkApp*>(self);
    const char* title = webkit_web_view_get_title(view);
    // The file is opened and closed for every change, so each title lands on its own line even if
    // the process ends abruptly; a file that cannot be opened is skipped silently.
    if (std::FILE* log = std::fopen(app->m_options.title_log_path.c_str(), "a")) {
        std::fprintf(log, "%s\n", title != nullptr ? title : "");
        std::fclose(log);
    }
}

gboolean GtkApp::on_web_process_terminated(WebKitWebView* view,
                                           WebKitWebProcessTerminationReason reason, gpointer) {
    // A page whose process died shows nothing; load it again rather than leave a blank window.
    std::fprintf(stderr, "[window-shell] web process ended (%s); reloading the page\n",
                 reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit" : "crash");
    webkit_web_view_reload(view);
    // Returning TRUE marks the signal handled, so other handlers do not run.
    return TRUE;
}

void GtkApp::on_destroy(GtkWidget* widget, gpointer self) {
    auto* app = static_cast<GtkApp*>(self);
    bool any_left = false;
    for (auto& w : app->m_windows) {
        // Only the destroyed window loses its native; the others are just checked for being alive.
        if (GTK_WIDGET(w->native()) == widget) w->forget_native();
        if (w->native() != nullptr) any_left = true;
    }
    // The main loop ends once the last live window is gone.
    if (!any_left) gtk_main_quit();
}

}  // namespace

Backend::Backend(Options opts) : m_options(std::move(opts)) {}

Result<int> Backend::run(AppSpec spec, const Context& ctx) {
    std::unique_ptr<SingleInstance> instance;
    if (spec.single_instance) {
        // Without a usable runtime directory the program still runs, only not as a single
        // instance; refusing to start would help nobody.
        auto dir = runtime_directory();
        // A missing runtime directory is turned into a claim failure, so both cases share the
        // warning below.
        auto claimed = dir ? SingleInstance::claim(*dir, ctx.identity.identifier)
                           : Result<std::unique_ptr<SingleInstance>>(failure(dir.error()));
        if (!claimed) {
            std::fprintf(stderr, "[single-instance] %s; running without it\n",
                         claimed.error().c_str());
        } else {
            instance = std::move(*claimed);
        }
        // A secondary instance forwards its arguments and working directory, then exits with 0
        // without ever opening a display.
        if (instance && instance->current_role() == SingleInstance::Role::secondary) {
            auto forwarded = instance->forward({m_options.args, m_options.working_directory});
            if (!forwarded) return failure("single instance: " + forwarded.error());
            return 0;
        }
    }

    // Comes after the single-instance step, so a forwarding launch needs no display.
    if (!gtk_init_check(nullptr, nullptr)) return failure("cannot open a display");

    auto app = std::make_unique<GtkApp>(std::move(spec), ctx, m_options);
    // The web context has to exist before any window, since each view is created from it.
    if (auto made = app->create_web_context(); !made) return failure(made.error());
    for (const auto& config : ctx.windows) {
        // The first window that fails stops the start; the app's destructor then tears down the
        // windows already made.
        if (auto made = app->create_window(config); !made) return failure(made.error());
    }
    if (instance) {
        // Listening starts only once the windows exist, so second_launch can reach them. The raw
        // pointer stays valid because the instance is reset before app is destroyed.
        auto listening = instance->listen([target = app.get()](LaunchMessage message) {
            target->second_launch(std::move(message.args), std::move(message.working_directory));
        });
        if (!listening) return failure("single instance: " + listening.error());
    }
    // Setup runs last, with windows, context and listener all in place.
    if (auto setup = app->run_setup(); !setup) return failure("setup failed: " + setup.error());

    // Blocks until on_destroy quits the loop after the last window closes.
    gtk_main();
    instance.reset();  // stop taking launches before the application goes away
    return 0;
}

}  // namespace window_shell::gtk
