import { Button, Tooltip } from '@mantine/core';
import { IconArrowUpCircle } from '@tabler/icons-react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import { tokenStore } from '../auth';
import {
  checkForUpdate,
  launcherUpgradeLink,
  SKIP,
  UPDATE_CHECK_INTERVAL_MS,
  type UpdateConfig,
  type UpdateState,
} from './update_check';
import './notify.css';

export const UPDATE_STATE_KEY = ['ads-update-check'] as const;
export const PILL_BUSY_MS = 900;

export interface UpdatePillProps extends Partial<UpdateConfig> {
  /** Loads the link in place of the page; the host hands it to the launcher. */
  openInPlace?: (address: string) => void;
}

/** The update pill of the top bar: hidden until a newer version of the product is announced. */
export function UpdatePill({ openInPlace, ...overrides }: UpdatePillProps) {
  const client = useQueryClient();
  const config: UpdateConfig = {
    productId: 'ads',
    getAccessToken: () => tokenStore.accessToken(),
    ...overrides,
  };
  const { data: state } = useQuery({
    queryKey: [...UPDATE_STATE_KEY, config.productId],
    queryFn: async (): Promise<UpdateState | null> => {
      const outcome = await checkForUpdate(config);
      if (outcome !== SKIP) return outcome;
      return (
        client.getQueryData<UpdateState | null>([...UPDATE_STATE_KEY, config.productId]) ?? null
      );
    },
    refetchInterval: UPDATE_CHECK_INTERVAL_MS,
    staleTime: UPDATE_CHECK_INTERVAL_MS,
    refetchOnWindowFocus: false,
    retry: false,
  });
  const [busy, setBusy] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );

  if (!state) return null;
  const forced = state.tier === 'forced';
  const label = forced ? '升级必需' : '可升级';

  const upgrade = () => {
    setBusy(true);
    const open = openInPlace ?? ((address: string) => window.location.assign(address));
    try {
      open(launcherUpgradeLink(config.productId));
    } catch {
      // The busy indicator still ends below; there is nothing more to offer here.
    }
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = setTimeout(() => setBusy(false), PILL_BUSY_MS);
  };

  return (
    <Tooltip label={`升级到 ${state.version}`}>
      <Button
        className="tavrin-update-pill"
        data-tier={state.tier}
        size="compact-sm"
        radius="xl"
        variant={forced ? 'filled' : 'light'}
        color={forced ? 'red' : undefined}
        leftSection={<IconArrowUpCircle size={14} />}
        loading={busy}
        aria-label={`升级 ${config.productId} 到 ${state.version}`}
        onClick={upgrade}
      >
        {`${label} ${state.version}`}
      </Button>
    </Tooltip>
  );
}
