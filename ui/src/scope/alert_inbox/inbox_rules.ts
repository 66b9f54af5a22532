import type { ChipColor } from '../../components/metric_chip';
import type { AlertTask, TaskDisposition } from './alert_inbox_client';

export type TaskFilter = 'all' | 'pending' | 'resolved' | 'ignored';

/** The filter tabs: the alerts history offers All, other inboxes start at Pending. */
export function taskFilters(withAll: boolean): TaskFilter[] {
  return withAll ? ['all', 'pending', 'resolved', 'ignored'] : ['pending', 'resolved', 'ignored'];
}

const PENDING = new Set(['open', 'acknowledged']);

function keptBy(filter: TaskFilter, status: string): boolean {
  if (filter === 'all') return true;
  if (filter === 'pending') return PENDING.has(status);
  return status === filter;
}

/** Tasks of the chosen status whose message and object hold the search text, in any case. */
export function visibleTasks(tasks: AlertTask[], filter: TaskFilter, search: string): AlertTask[] {
  const needle = search.toLowerCase();
  return tasks.filter(
    (task) =>
      keptBy(filter, task.status ?? '') &&
      `${task.message ?? ''} ${task.entityId ?? ''}`.toLowerCase().includes(needle),
  );
}

/** Danger for critical and high, warning for warning, plain otherwise. */
export function severityColor(severity: string | null | undefined): ChipColor {
  if (severity === 'critical' || severity === 'high') return 'red';
  if (severity === 'warning') return 'yellow';
  return 'gray';
}

const STATUS_KEYS: Record<string, string> = {
  open: 'pending',
  acknowledged: 'acknowledged',
  resolved: 'resolved',
  ignored: 'ignored',
};

/** The locale key of a task status, or none for a status this product does not know. */
export function statusKey(status: string | null | undefined): string | null {
  return STATUS_KEYS[status ?? ''] ?? null;
}

/** Reopening needs no note; resolving and ignoring need one that is not blank. */
export function canConfirm(choice: TaskDisposition, notes: string, canManage: boolean): boolean {
  return canManage && (choice === 'open' || notes.trim() !== '');
}

export const MAX_NOTES = 1000;
