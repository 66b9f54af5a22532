// tavrin-sandbox: the sandbox platform service as a program.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <thread>

#include "sandbox/service.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = sandbox::parse_command_line(args);
    if (!parsed) {
        std::fprintf(stderr, "tavrin-sandbox: %s\n%s", parsed.error().message.c_str(),
                     sandbox::usage_text().c_str());
        return 2;
    }
    if (parsed->show_help) {
        std::fputs(sandbox::usage_text().c_str(), stdout);
        return 0;
    }

    // Signals go to one waiting thread only, so that stopping happens outside signal context.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    auto svc = sandbox::Service::create(parsed->options);
    if (!svc) {
        std::fprintf(stderr, "tavrin-sandbox: %s\n", svc.error().message.c_str());
        return 1;
    }
    auto port = (*svc)->bind();
    if (!port) {
        std::fprintf(stderr, "tavrin-sandbox: %s\n", port.error().message.c_str());
        return 1;
    }
    const auto& o = (*svc)->state().options;
    std::printf("tavrin-sandbox: database %s, seed %s%s\n", o.db_path.c_str(),
                sandbox::seed_name(o.seed),
                o.control == sandbox::ControlMode::enabled ? ", control endpoints on" : "");
    if (auto hint = (*svc)->sign_in_hint(); !hint.empty()) std::printf("%s\n", hint.c_str());
    // Announced before the listening line, which scripts take as the sign that the service is up.
    std::printf("uploads on https://127.0.0.1:%d (self-signed certificate)\n",
                (*svc)->upload_port());
    std::printf("listening on http://%s:%d\n", o.host.c_str(), *port);
    std::fflush(stdout);

    std::thread waiter([&] {
        int received = 0;
        sigwait(&signals, &received);
        (*svc)->stop();
    });
    (*svc)->serve();
    // serve() also ends when the server fails; wake the waiter so that it can be joined.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    std::printf("tavrin-sandbox: stopped\n");
    return 0;
}
