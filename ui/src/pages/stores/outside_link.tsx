import { Anchor } from '@mantine/core';
import { notifications } from '@mantine/notifications';
import type { ReactNode } from 'react';
import { errorText } from '../../api';
import { openThroughHost } from '../../scope';

/** A link that opens in the system's browser instead of replacing the workspace. */
export function OutsideLink({ href, children }: { href: string; children: ReactNode }) {
  return (
    <Anchor
      href={href}
      size="sm"
      onClick={(event) => {
        event.preventDefault();
        openThroughHost(href).catch((error: unknown) =>
          notifications.show({ color: 'red', message: errorText(error) }),
        );
      }}
    >
      {children}
    </Anchor>
  );
}
