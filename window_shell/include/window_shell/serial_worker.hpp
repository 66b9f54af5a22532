#pragma once
// One background thread that runs jobs one at a time, in the order they were posted. Commands
// that may wait (a lock held by another app, the disk) run here, so the main loop never waits for
// them and their order among themselves is kept.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace window_shell {

class SerialWorker {
  public:
    SerialWorker() = default;
    ~SerialWorker() { stop(); }
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Queues a job; the thread starts with the first one. After `stop` nothing runs any more.
    void post(std::function<void()> job);
    // Lets the running job finish, drops the queued ones and joins the thread.
    void stop();

  private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace window_shell
