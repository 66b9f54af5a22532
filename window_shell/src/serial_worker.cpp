/*
 * Runs posted jobs one at a time, in posting order, on one background thread that post starts when
 * the first job arrives. post, stop and run share m_jobs and m_stopping under m_mutex. Once stop
 * has run, later posts are dropped and queued jobs are discarded unrun.
 */
#include "window_shell/serial_worker.hpp"

#include <pthread.h>

namespace window_shell {

void SerialWorker::post(std::function<void()> job) {
    std::lock_guard lock(m_mutex);
    if (m_stopping) return;
    m_jobs.push_back(std::move(job));
    if (!m_thread.joinable()) {
        m_thread = std::thread([this] { run(); });
        pthread_setname_np(m_thread.native_handle(), "shell-worker");
    }
    m_wake.notify_one();
}

void SerialWorker::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_one();
    if (!m_thread.joinable()) return;
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();  // a job that stops its own worker ends the thread by returning
    } else {
        m_thread.join();
    }
}

void SerialWorker::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // The job runs outside the lock, so it can post more jobs or call stop without deadlocking
        // on m_mutex.
        job();
    }
}

}  // namespace window_shell
