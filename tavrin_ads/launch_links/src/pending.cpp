/*
 * Implements the poisoned-list rules declared for PendingList. Every member takes m_mutex, so
 * pushes from several doors and takes from the UI each happen whole, and every take hands out
 * items in push order.
 */
#include "tavrin_launch_links/pending.hpp"

#include <utility>

namespace tavrin::launch_links {

PendingList::PushOutcome PendingList::push(std::string value) {
    // Checked before locking, so an empty value never touches the list, even a poisoned one.
    if (value.empty()) return PushOutcome::dropped_empty;
    const std::scoped_lock lock(m_mutex);
    if (m_poisoned) return PushOutcome::dropped_poisoned;
    try {
        m_items.push_back(std::move(value));
    } catch (...) {
        m_poisoned = true;
        return PushOutcome::dropped_poisoned;
    }
    return PushOutcome::queued;
}

std::vector<std::string> PendingList::take() {
    std::vector<std::string> taken;
    const std::scoped_lock lock(m_mutex);
    // The swap empties m_items in one step under the lock; a poisoned list leaves `taken` empty.
    if (!m_poisoned) taken.swap(m_items);
    return taken;
}

bool PendingList::poisoned() const {
    const std::scoped_lock lock(m_mutex);
    return m_poisoned;
}

void PendingList::poison() {
    const std::scoped_lock lock(m_mutex);
    m_poisoned = true;
}

std::vector<std::string> take_pending_sso_results(const PendingSsoResults& pending) {
    return pending.list->take();
}

std::vector<std::string> take_pending_launcher_handoffs(const PendingHandoffTickets& pending) {
    return pending.list->take();
}

}  // namespace tavrin::launch_links
