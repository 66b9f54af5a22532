#pragma once
// The HTTPS listener behind the asset library's upload addresses. The UI sends a chosen file
// straight to the address it was given, as it would to Amazon's storage, so the address must be an
// https one: the listener serves loopback only, with a certificate made in memory at start.
//
// PUT /upload/<token> stores the file for the address's upload row (once; the Content-Type must be
// the one the address was issued for, the size at most the configured limit), GET answers the
// stored file. Both answer CORS for the app's origins. The control endpoints can make the next
// uploads answer 403 or hold their answer.
#include <httplib.h>

#include <memory>
#include <thread>

#include "sandbox/app.hpp"
#include "sandbox/result.hpp"

namespace sandbox {

class UploadServer {
  public:
    explicit UploadServer(App& a);
    ~UploadServer();
    UploadServer(const UploadServer&) = delete;
    UploadServer& operator=(const UploadServer&) = delete;

    // Binds 127.0.0.1 on the configured upload port (0: a free one) and serves on a thread of its
    // own; answers the port.
    Result<int> start();
    // Stops accepting and waits for the listener's thread; held answers end once the service is
    // stopping.
    void stop();

  private:
    void install_handlers();

    App& m_app;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
};

}  // namespace sandbox
