/*
 * Holds the running app's spec, context and launch arguments, and routes what pages and native
 * code ask of it. Page calls arrive through invoke or invoke_async: names starting with "plugin:"
 * must pass a grant check and then go to invoke_builtin, while all other names go to the spec's
 * command table. Commands marked for the worker thread send their reply later on the main thread.
 * Events go first to pages through deliver_to_pages and then to native listeners, which are kept
 * in m_listeners behind m_listeners_mutex. Deep links from the first launch, from later launches
 * and from open_urls all travel as the open-url event.
 */
#include "window_shell/app_core.hpp"

#include <algorithm>

namespace window_shell {

std::string origin_of(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos || scheme_end == 0) return {};
    const auto authority_end = url.find_first_of("/?#", scheme_end + 3);
    std::string origin(url.substr(0, authority_end));
    std::transform(origin.begin(), origin.begin() + static_cast<std::ptrdiff_t>(scheme_end),
                   origin.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return origin;
}

AppCore::AppCore(AppSpec spec, const Context& ctx, std::vector<std::string> start_args)
    : m_spec(std::move(spec)),
      m_context(ctx),
      m_start_args(std::move(start_args)),
      m_dev_origin(m_spec.frontend.dev_url.empty() ? std::string()
                                                   : origin_of(m_spec.frontend.dev_url)) {}

// The emptiness check stops an empty origin from matching when no dev URL was configured.
bool AppCore::is_trusted_origin(std::string_view origin) const {
    return origin == app_origin || (!m_dev_origin.empty() && origin == m_dev_origin);
}

// Reuses the list filter on a one-element span; a non-empty result means the URL matched one of
// the deep-link schemes.
bool AppCore::is_deep_link(std::string_view url) const {
    const std::string one(url);
    return !deep_link_urls(std::span(&one, 1), m_context.deep_link_schemes).empty();
}

bool AppCore::is_sibling_link(std::string_view url) const {
    const std::string one(url);
    return !deep_link_urls(std::span(&one, 1), m_context.sibling_schemes).empty();
}

Result<void> AppCore::emit(std::string_view event, const json& payload) {
    deliver_to_pages(event, payload, {});
    notify_native(std::string(event), payload);
    return success();
}

// Handlers are copied under the lock and called outside it, inside the task given to run_on_main,
// so a handler can call listen or unlisten without m_listeners_mutex being held. The payload is
// captured by value because the caller's reference may be gone by the time the task runs.
void AppCore::notify_native(const std::string& event, const json& payload) {
    std::vector<EventHandler> handlers;
    {
        std::lock_guard lock(m_listeners_mutex);
        for (const auto& [id, entry] : m_listeners) {
            if (entry.first == event) handlers.push_back(entry.second);
        }
    }
    if (handlers.empty()) return;
    run_on_main([handlers = std::move(handlers), payload] {
        for (const auto& handler : handlers) handler(payload);
    });
}

// Ids come from a counter that only goes up, so each listener gets its own id, and one event may
// have many listeners.
ListenerId AppCore::listen(std::string event, EventHandler handler) {
    const ListenerId id = m_next_listener++;
    std::lock_guard lock(m_listeners_mutex);
    m_listeners.emplace(id, std::make_pair(std::move(event), std::move(handler)));
    return id;
}

// Erasing an unknown or already removed id does nothing.
void AppCore::unlisten(ListenerId id) {
    std::lock_guard lock(m_listeners_mutex);
    m_listeners.erase(id);
}

// Yields nullopt, never an empty list, when deep linking is off or no start argument is a link.
std::optional<std::vector<std::string>> AppCore::deep_link_current() const {
    if (!m_spec.deep_link) return std::nullopt;
    // The program path comes first and is never a link.
    const std::span<const std::string> args(m_start_args);
    // The empty check avoids calling subspan(1) on an empty span.
    auto urls = deep_link_urls(args.empty() ? args : args.subspan(1), m_context.deep_link_schemes);
    if (urls.empty()) return std::nullopt;
    return urls;
}

ListenerId AppCore::on_open_url(EventHandler handler) {
    return listen(std::string(open_url_event), std::move(handler));
}

namespace {
json url_list(std::vector<std::string> urls) {
    json list = json::array();
    for (auto& url : urls) list.push_back(std::move(url));
    return list;
}
}  // namespace

// Does nothing unless deep linking is on and there is at least one URL; pages and native listeners
// receive the same JSON array.
void AppCore::open_urls(std::vector<std::string> urls) {
    if (!m_spec.deep_link || urls.empty()) return;
    const json list = url_list(std::move(urls));
    deliver_to_pages(open_url_event, list, {});
    notify_native(std::string(open_url_event), list);
}

// Only pages hear the open-url event here; native listeners are not notified. Links are searched
// only when there is more than the program path. After that, the single-instance hook, if one is
// set, runs on the main thread with the full argument list and the second launch's working
// directory.
void AppCore::second_launch(std::vector<std::string> args, std::string working_directory) {
    if (m_spec.deep_link && args.size() > 1) {
        // The program path comes first and is never a link.
        auto urls = deep_link_urls(std::span<const std::string>(args).subspan(1),
                                   m_context.deep_link_schemes);
        if (!urls.empty()) deliver_to_pages(open_url_event, url_list(std::move(urls)), {});
    }
    if (!m_spec.single_instance) return;
    run_on_main([this, args = std::move(args), cwd = std::move(working_directory)]() mutable {
        (*m_spec.single_instance)(*this, std::move(args), std::move(cwd));
    });
}

Result<void> AppCore::run_setup() {
    if (!m_spec.setup) return success();
    return (*m_spec.setup)(*this);
}

// Null args become an empty object before they reach a command, so handlers can look keys up
// directly.
CommandResult AppCore::invoke(std::string_view label, const std::string& name, const json& args) {
    if (name.starts_with("plugin:")) {
        if (!is_granted(m_context.grants, label, name)) return failure(not_allowed(name, label));
        return invoke_builtin(label, name,
                              CommandArgs(name, args.is_null() ? json::object() : args));
    }
    if (auto answer = m_spec.commands.dispatch(*this, name, args)) return std::move(*answer);
    return failure(command_not_found(name));
}

void AppCore::invoke_async(std::string_view label, const std::string& name, const json& args,
                           ReplyHandler reply) {
    // Unknown names, "plugin:" names and commands not marked for the worker are answered at once
    // through invoke. A worker command is known to the table, so dispatch finds it and *answer
    // holds a value; its reply is then passed back through run_on_main.
    if (m_spec.commands.thread_of(name) != CommandThread::worker) {
        reply(invoke(label, name, args));
        return;
    }
    m_worker.post([this, name, args, reply = std::move(reply)]() mutable {
        auto answer = m_spec.commands.dispatch(*this, name, args);
        run_on_main([reply = std::move(reply), answer = std::move(*answer)]() mutable {
            reply(std::move(answer));
        });
    });
}

}  // namespace window_shell
