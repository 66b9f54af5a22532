import type { TFunction } from 'i18next';
import type { InsightEvidence, InsightUsage } from '../../api';
import { formatAmount, formatBudget, UNAVAILABLE } from '../../i18n';

const COST_CURRENCIES = ['CNY', 'USD'];

/** "label: value unit"; an absent value reads "—". */
export function evidenceFigure(evidence: InsightEvidence): string {
  const value = evidence.value === null || evidence.value === '' ? UNAVAILABLE : evidence.value;
  return `${evidence.label}: ${value} ${evidence.unit}`.trimEnd();
}

/** One evidence line: the figure, " · " and its period. */
export function evidenceLine(evidence: InsightEvidence): string {
  return `${evidenceFigure(evidence)} · ${evidence.period}`;
}

/** The evidence a proposal cites; an id the evidence list does not hold shows as it is. */
export function citedEvidence(
  ids: readonly string[],
  evidence: readonly InsightEvidence[],
): string {
  return ids
    .map((id) => {
      const found = evidence.find((item) => item.id === id);
      return found ? evidenceFigure(found) : id;
    })
    .join(' · ');
}

/** A daily budget as the campaign header writes it ("25.00 USD"); "—" when absent. */
export function budgetText(amount: number | null, currency: string): string {
  if (amount === null) return UNAVAILABLE;
  return currency ? formatBudget(amount, currency) : formatAmount(amount, null);
}

/** The usage lines: tokens, then one line per cost (or the unknown-currency note alone). */
export function usageLines(usage: InsightUsage, t: TFunction, language: string): string[] {
  const lines: string[] = [];
  if (usage.totalTokens !== null) lines.push(t('usage.tokens', { n: usage.totalTokens }));
  if (usage.costs === null) {
    lines.push(t('usage.unknownCurrency'));
    return lines;
  }
  const format = new Intl.NumberFormat(language, { maximumFractionDigits: 8 });
  for (const cost of usage.costs) {
    const amount =
      typeof cost.amount === 'number' && Number.isFinite(cost.amount)
        ? format.format(cost.amount)
        : UNAVAILABLE;
    const currency = COST_CURRENCIES.includes(cost.currency)
      ? cost.currency
      : t('usage.unknownCurrency');
    lines.push(t('usage.cost', { c: amount, currency }));
  }
  return lines;
}
