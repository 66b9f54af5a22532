import { newRequestId, submissionText } from '../../api';
import { parseNumberField } from '../../i18n';
import type { Portfolio, PortfolioForm, PortfolioRequest } from './portfolios_client';
import { policyOf } from './portfolios_client';

/** The cap as typed: cents, above 0. */
export function capOf(text: string): number | null {
  const parsed = parseNumberField(text, { decimals: 2, min: 0.01 });
  return parsed.ok ? parsed.value : null;
}

/** The form of a new portfolio, or of the edited one (dates cut to their first 10 characters). */
export function formOf(portfolio: Portfolio | null): PortfolioForm {
  return {
    portfolioName: portfolio?.portfolioName ?? '',
    budgetPolicy: portfolio ? policyOf(portfolio) : 'NO_CAP',
    budgetAmount: typeof portfolio?.budgetAmount === 'number' ? String(portfolio.budgetAmount) : '',
    startDate: (portfolio?.startDate ?? '').slice(0, 10),
    endDate: (portfolio?.endDate ?? '').slice(0, 10),
  };
}

/** Whether the form may be sent: ticked, named, a cap above 0 and an ordered period if needed. */
export function canSubmitPortfolio(form: PortfolioForm, ticked: boolean): boolean {
  if (!ticked || form.portfolioName.trim() === '') return false;
  if (form.budgetPolicy === 'NO_CAP') return true;
  if (capOf(form.budgetAmount) === null) return false;
  if (form.budgetPolicy === 'MONTHLY_RECURRING') return true;
  return form.startDate !== '' && form.endDate !== '' && form.endDate >= form.startDate;
}

/** The fields a submission sends, without the account, tick, id and version. */
export function submittedFields(form: PortfolioForm) {
  const capped = form.budgetPolicy !== 'NO_CAP';
  const ranged = form.budgetPolicy === 'DATE_RANGE';
  return {
    portfolioName: form.portfolioName.trim(),
    budgetPolicy: form.budgetPolicy,
    budgetAmount: capped ? capOf(form.budgetAmount) : null,
    startDate: ranged ? form.startDate : null,
    endDate: ranged ? form.endDate : null,
  };
}

/** The request id of a dialog and the fields it was last sent with (none before the first). */
export interface SubmissionId {
  requestId: string;
  sentFields: string | null;
}

export const freshSubmissionId = (): SubmissionId => ({
  requestId: newRequestId(),
  sentFields: null,
});

/**
 * The id of the next submission: the same id while the fields are those sent last, so the service
 * recognises a retry, and a new one once they differ, so a changed submission is never answered
 * with the earlier attempt's outcome.
 */
export function nextSubmissionId(current: SubmissionId, fields: unknown): SubmissionId {
  const text = submissionText(fields);
  if (current.sentFields === null || current.sentFields === text)
    return { requestId: current.requestId, sentFields: text };
  return { requestId: newRequestId(), sentFields: text };
}

export function portfolioRequest(
  form: PortfolioForm,
  accountId: string,
  requestId: string,
  expectedVersion: string | null,
): PortfolioRequest {
  return {
    ...submittedFields(form),
    accountId,
    confirmed: true,
    requestId,
    ...(expectedVersion ? { expectedVersion } : {}),
  };
}
