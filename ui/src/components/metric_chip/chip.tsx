import type { ReactNode } from 'react';
import classes from './chip.module.css';

export type ChipColor = 'green' | 'yellow' | 'red' | 'blue' | 'gray';

/** A small coloured label, cheap enough for every row of a long table. */
export function Chip({
  color,
  children,
  ...data
}: {
  color: ChipColor;
  children: ReactNode;
  'data-tone'?: string;
}) {
  return (
    <span className={classes.chip} data-color={color} {...data}>
      {children}
    </span>
  );
}

/** A dimmed text in place of a chip whose value is unavailable. */
export function MutedText({ children, ...data }: { children: ReactNode; 'data-tone'?: string }) {
  return (
    <span className={classes.muted} {...data}>
      {children}
    </span>
  );
}
