import { UNAVAILABLE } from '../../i18n';
import { numberOf, textOf } from './warnings_client';

/** The cells of a warning detail row, each from the first field the service filled. */
export function warningRowCells(row: unknown) {
  const value = (...fields: string[]) => {
    const number = numberOf(row, ...fields);
    return number === undefined ? UNAVAILABLE : String(number);
  };
  const profile = textOf(row, 'profileid', 'profileId') ?? '';
  const campaign = textOf(row, 'campaignName', 'campaingsid') ?? '';
  return {
    subject: textOf(row, 'keyword', 'keywordText', 'asin', 'sku') ?? UNAVAILABLE,
    owner: `${profile} / ${campaign}`,
    current: value('current', 'now'),
    comparison: value('previous', 'compare'),
    change: value('delta', 'diff'),
  };
}
