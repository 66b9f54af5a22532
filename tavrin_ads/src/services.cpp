/*
 * Supplies the real host services: window fitting installed on the main window, and a session
 * watcher whose session changes are expanded into named events passed to the host's emit callback.
 */
#include <tavrin_session/watch.hpp>
#include <tavrin_window_fit/window_fit.hpp>

#include "tavrin_ads/app.hpp"

namespace tavrin_ads {

namespace ws = window_shell;

HostServices default_host_services() {
    HostServices services;
    services.install_window_fit = [](ws::Window& main) {
        return tavrin::window_fit::install(main);
    };
    services.spawn_session_watcher =
        [](std::chrono::milliseconds interval,
           std::function<void(std::string, ws::json)> emit) -> std::shared_ptr<void> {
        // The watcher is held by a shared pointer and returned type-erased, so whoever keeps the
        // pointer keeps the watcher alive.
        auto watcher = std::make_shared<tavrin_session::watch::SessionWatcher>(
            tavrin_session::watch::spawn_session_watcher(
                interval, [emit = std::move(emit)](const tavrin_session::SessionChange& change) {
                    for (auto& event : tavrin_session::watch::events_for(change)) {
                        emit(std::string(event.name), ws::json(std::move(event.payload)));
                    }
                }));
        // A watcher that could not start is silently absent: no change events.
        if (!watcher->running()) return nullptr;
        return watcher;
    };
    return services;
}

}  // namespace tavrin_ads
