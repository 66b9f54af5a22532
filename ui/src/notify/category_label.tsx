import { categoryOf } from './categories';
import type { Notification } from './notification_types';
import { useLabel } from './notify_texts';

export function CategoryLabel({ notification }: { notification: Notification }) {
  const label = useLabel();
  const category = categoryOf(notification);
  if (!category) return null;
  return (
    <span
      className="tavrin-notify-category"
      style={{ color: category.color, background: category.background }}
    >
      {label(category.labelKey, category.fallback)}
    </span>
  );
}
