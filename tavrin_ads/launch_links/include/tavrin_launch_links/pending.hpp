#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The host's first-in-first-out lists of launch-link values the UI has not taken yet.
namespace tavrin::launch_links {

// A mutex-guarded list of strings that lives as long as the application.
//
// "Poisoned" mirrors a mutex whose holder failed mid-operation: if appending ever throws (in
// practice only std::bad_alloc) while the lock is held, the list is marked poisoned for good.
// From then on pushes drop their value and takes answer an empty list; there is no recovery,
// because a list whose last change failed half-way is not trusted to be complete.
class PendingList {
  public:
    enum class PushOutcome { queued, dropped_empty, dropped_poisoned };

    // Appends `value`; an empty value is never stored.
    PushOutcome push(std::string value);
    // Moves out everything queued so far, oldest first, leaving the list empty.
    std::vector<std::string> take();
    bool poisoned() const;
    // Marks the list as failed; the push path does this itself when appending throws.
    void poison();

  private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_items;
    bool m_poisoned = false;
};

// Shared handles registered as application state; copies share one list.
struct PendingSsoResults {
    std::shared_ptr<PendingList> list = std::make_shared<PendingList>();
};

struct PendingHandoffTickets {
    std::shared_ptr<PendingList> list = std::make_shared<PendingList>();
};

// The bodies of the two take commands: everything queued, oldest first; [] when poisoned.
std::vector<std::string> take_pending_sso_results(const PendingSsoResults& pending);
std::vector<std::string> take_pending_launcher_handoffs(const PendingHandoffTickets& pending);

}  // namespace tavrin::launch_links
