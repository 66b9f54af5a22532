const MINUTE_MS = 60_000;

/** How long ago `createdAt` was, in words; empty for an empty or unreadable time. */
export function relativeTime(createdAt: string, now: number = Date.now()): string {
  if (createdAt === '') return '';
  const then = Date.parse(createdAt);
  if (!Number.isFinite(then)) return '';
  const minutes = Math.floor((now - then) / MINUTE_MS);
  if (minutes < 1) return '刚刚';
  if (minutes < 60) return `${minutes} 分钟前`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours} 小时前`;
  return `${Math.floor(hours / 24)} 天前`;
}
