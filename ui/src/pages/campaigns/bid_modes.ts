import { NUMBER_FIELDS, parseNumberField } from '../../i18n';

export type BidMode = 'fixed' | 'percent' | 'acos';
export type BidDirection = 'up' | 'down';

export const MIN_BID = NUMBER_FIELDS.bid.min;

export interface BidInputs {
  mode: BidMode;
  /** Fixed mode: the typed bid. */
  price: string;
  direction: BidDirection;
  /** Percent mode: 1–100. */
  magnitude: string;
  /** ACoS mode: the target in percent, 1–100. */
  targetAcos: string;
  currentBid?: number | null;
  /** The current ACoS as a fraction. */
  currentAcos?: number | null;
}

const roundToCents = (value: number) => Math.round(value * 100) / 100;

function percentIn(text: string): number | null {
  const parsed = parseNumberField(text, { min: 1, max: 100, decimals: 2 });
  return parsed.ok ? parsed.value : null;
}

/**
 * The new bid the dialog's entries give, rounded to cents, or null when they give none. A fixed
 * bid below the minimum is refused rather than passed on.
 */
export function computeBid(inputs: BidInputs): number | null {
  const current =
    typeof inputs.currentBid === 'number' && inputs.currentBid > 0 ? inputs.currentBid : null;
  switch (inputs.mode) {
    case 'fixed': {
      const parsed = parseNumberField(inputs.price, NUMBER_FIELDS.bid);
      return parsed.ok ? parsed.value : null;
    }
    case 'percent': {
      const magnitude = percentIn(inputs.magnitude);
      if (current === null || magnitude === null) return null;
      const factor = 1 + (inputs.direction === 'up' ? magnitude : -magnitude) / 100;
      return roundToCents(Math.max(MIN_BID, current * factor));
    }
    case 'acos': {
      const target = percentIn(inputs.targetAcos);
      const acos = inputs.currentAcos;
      if (current === null || target === null || typeof acos !== 'number' || !(acos > 0))
        return null;
      return roundToCents(Math.max(MIN_BID, (current * (target / 100)) / acos));
    }
  }
}
