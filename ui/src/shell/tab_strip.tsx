import { IconX } from '@tabler/icons-react';
import type { TabRecord } from './tab_state';

export function TabStrip({
  tabs,
  activeId,
  onActivate,
  onClose,
}: {
  tabs: TabRecord[];
  activeId: string | null;
  onActivate: (id: string) => void;
  onClose: (id: string) => void;
}) {
  return (
    <div className="tavrin-tab-strip" role="tablist" aria-label="打开的功能页">
      {tabs.map((tab) => {
        const active = tab.id === activeId;
        return (
          <div key={tab.id} className="tavrin-tab" data-active={active || undefined}>
            <button
              type="button"
              role="tab"
              aria-selected={active}
              className="tavrin-tab-title"
              title={tab.title}
              onClick={() => onActivate(tab.id)}
            >
              {tab.title}
            </button>
            <button
              type="button"
              className="tavrin-tab-close"
              aria-label={`关闭 ${tab.title}`}
              onClick={(event) => {
                event.stopPropagation();
                onClose(tab.id);
              }}
            >
              <IconX size={12} />
            </button>
          </div>
        );
      })}
    </div>
  );
}
