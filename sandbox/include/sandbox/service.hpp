#pragma once
// The whole service: opens and migrates the database, seeds it, registers every family and serves
// HTTP until stopped. Tests run it in-process on a free port; the executable wraps it.
#include <httplib.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sandbox/app.hpp"
#include "sandbox/guarded_server.hpp"
#include "sandbox/options.hpp"
#include "sandbox/result.hpp"
#include "sandbox/upload_server.hpp"

namespace sandbox {

class Service {
  public:
    static Result<std::unique_ptr<Service>> create(ServiceOptions options);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Binds the listening socket; answers the port (the chosen one when the options say 0).
    Result<int> bind();
    // Serves until stop(); call bind() first.
    void serve();
    // bind() and serve() on a background thread.
    Result<int> start_in_background();
    // Ends open streams and stops accepting; safe to call from any thread, more than once.
    void stop();

    int port() const { return m_port; }
    // The port of the HTTPS upload listener (bound by bind()).
    int upload_port() const { return m_app->upload_port.load(); }
    App& state() { return *m_app; }
    // The demo sign-in, when the demo data is loaded, for the start banner.
    std::string sign_in_hint() const;

  private:
    explicit Service(std::unique_ptr<App> a);
    void install_routes();
    void run_notification_generator();
    void run_hourly_ticks();

    std::unique_ptr<App> m_app;
    GuardedServer m_server;
    std::unique_ptr<UploadServer> m_uploads;
    int m_port = 0;
    std::thread m_background;
    std::thread m_generator;
    std::thread m_hourly;
    std::mutex m_stop_mutex;
    std::condition_variable m_stop_changed;
    bool m_stopped = false;
};

}  // namespace sandbox
