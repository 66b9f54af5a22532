import type { Notification } from './notification_types';

/** Puts a notification first, dropping an older copy with the same id; keeps at most `max`. */
export function mergeFirst(list: Notification[], item: Notification, max: number): Notification[] {
  return [item, ...list.filter((n) => n.id !== item.id)].slice(0, max);
}

export function markReadIn(list: Notification[], id: string): Notification[] {
  return list.map((n) => (n.id === id && !n.isRead ? { ...n, isRead: true } : n));
}

export function markAllReadIn(list: Notification[]): Notification[] {
  return list.map((n) => (n.isRead ? n : { ...n, isRead: true }));
}

export function removeFrom(list: Notification[], id: string): Notification[] {
  return list.filter((n) => n.id !== id);
}

/** Remembers the most recent ids up to a limit, forgetting the oldest first. */
export class SeenIds {
  private readonly m_ids = new Set<string>();
  constructor(private readonly m_limit: number) {}

  has(id: string): boolean {
    return this.m_ids.has(id);
  }

  /** Notes the id; answers whether it was new. */
  remember(id: string): boolean {
    if (this.m_ids.has(id)) return false;
    this.m_ids.add(id);
    while (this.m_ids.size > this.m_limit) {
      const oldest = this.m_ids.values().next().value;
      if (oldest === undefined) break;
      this.m_ids.delete(oldest);
    }
    return true;
  }
}
