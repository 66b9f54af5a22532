import { screen } from '@testing-library/react';
import { renderWithProviders } from '../../../testing/render';
import { MoveResults } from '../move_results';
import {
  canSubmitPortfolio,
  formOf,
  freshSubmissionId,
  nextSubmissionId,
  submittedFields,
} from '../portfolio_rules';
import { fetchPortfolios, readMoveItems, type PortfolioForm } from '../portfolios_client';

const { apiRequest } = vi.hoisted(() => ({ apiRequest: vi.fn(async () => [] as unknown) }));
vi.mock('../../../api', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  apiRequest,
}));

const form = (patch: Partial<PortfolioForm>): PortfolioForm => ({
  portfolioName: 'Holiday',
  budgetPolicy: 'NO_CAP',
  budgetAmount: '',
  startDate: '',
  endDate: '',
  ...patch,
});

describe('portfolio form', () => {
  it.each([
    ['a named portfolio without a cap needs no amount', form({}), true],
    ['a blank name', form({ portfolioName: '   ' }), false],
    ['a monthly cap of 0', form({ budgetPolicy: 'MONTHLY_RECURRING', budgetAmount: '0' }), false],
    [
      'a monthly cap of 0.01',
      form({ budgetPolicy: 'MONTHLY_RECURRING', budgetAmount: '0.01' }),
      true,
    ],
    [
      'a cap with three decimals',
      form({ budgetPolicy: 'MONTHLY_RECURRING', budgetAmount: '1.005' }),
      false,
    ],
    [
      'a range ending before it starts',
      form({
        budgetPolicy: 'DATE_RANGE',
        budgetAmount: '10',
        startDate: '2026-05-10',
        endDate: '2026-05-09',
      }),
      false,
    ],
    [
      'a range of one day',
      form({
        budgetPolicy: 'DATE_RANGE',
        budgetAmount: '10',
        startDate: '2026-05-10',
        endDate: '2026-05-10',
      }),
      true,
    ],
    [
      'a range without an end',
      form({ budgetPolicy: 'DATE_RANGE', budgetAmount: '10', startDate: '2026-05-10' }),
      false,
    ],
  ])('%s', (_why, fields, expected) => {
    expect(canSubmitPortfolio(fields, true)).toBe(expected);
  });

  it('never submits without the tick', () => {
    expect(canSubmitPortfolio(form({}), false)).toBe(false);
  });

  it('fills the form of an edited portfolio with dates cut to 10 characters', () => {
    expect(
      formOf({
        id: 'pf-1',
        portfolioName: 'Spring',
        budgetPolicy: 'DATE_RANGE',
        budgetAmount: 300,
        startDate: '2026-03-01T00:00:00Z',
        endDate: '2026-03-31T00:00:00Z',
      }),
    ).toEqual(
      form({
        portfolioName: 'Spring',
        budgetPolicy: 'DATE_RANGE',
        budgetAmount: '300',
        startDate: '2026-03-01',
        endDate: '2026-03-31',
      }),
    );
    expect(formOf({ id: 'pf-2', budgetPolicy: 'WEEKLY' }).budgetPolicy).toBe('NO_CAP');
  });
});

describe('request id', () => {
  it('is 21 hexadecimal characters', () => {
    expect(freshSubmissionId().requestId).toMatch(/^[0-9a-f]{21}$/);
  });

  it('stays while the sent fields repeat and is renewed once they differ', () => {
    const opened = freshSubmissionId();
    const first = nextSubmissionId(opened, submittedFields(form({})));
    expect(first.requestId).toBe(opened.requestId);
    const retry = nextSubmissionId(first, submittedFields(form({ portfolioName: ' Holiday ' })));
    expect(retry.requestId).toBe(opened.requestId);
    const changed = nextSubmissionId(retry, submittedFields(form({ portfolioName: 'Holiday 2' })));
    expect(changed.requestId).not.toBe(opened.requestId);
    const back = nextSubmissionId(changed, submittedFields(form({})));
    expect(back.requestId).not.toBe(changed.requestId);
  });
});

describe('portfolio client', () => {
  it('encodes the account id in the list query', async () => {
    await fetchPortfolios('acct 1&x=2#y');
    expect(apiRequest).toHaveBeenCalledWith('/ads/portfolios?accountId=acct+1%26x%3D2%23y');
  });

  it('reads an item with an unrecognised status as unknown, never as a success or a failure', () => {
    expect(
      readMoveItems({
        items: [
          { campaignId: 'c1', type: 'sp', status: 'done' },
          { campaignId: 'c2', type: 'sp', status: 'unknown', message: 'not confirmed' },
        ],
      }),
    ).toEqual([
      { campaignId: 'c1', type: 'sp', status: 'unknown' },
      { campaignId: 'c2', type: 'sp', status: 'unknown', message: 'not confirmed' },
    ]);
  });
});

describe('move results', () => {
  it('says "Confirmed by Amazon" only for a success and an unconfirmed move is unknown', async () => {
    renderWithProviders(
      <MoveResults
        campaigns={[{ id: 'cmp-1', campaignId: 'c1', name: 'Towels', type: 'sp' }]}
        items={[
          { campaignId: 'c1', type: 'sp', status: 'success' },
          { campaignId: 'c2', type: 'sb', status: 'failed' },
          { campaignId: 'c3', type: 'sd', status: 'skipped' },
          { campaignId: 'c4', type: 'sd', status: 'failed', message: 'moved meanwhile' },
          { campaignId: 'c5', type: 'sp', status: 'unknown', message: 'Amazon did not confirm' },
        ]}
      />,
      { language: 'en-US' },
    );
    const table = await screen.findByRole('table', { name: 'Per-campaign results' });
    const rows = [...table.querySelectorAll('tbody tr')].map((row) => row.textContent);
    expect(rows).toEqual([
      'TowelsSucceededConfirmed by Amazon',
      'c2FailedNo reason was given',
      'c3SkippedNo reason was given',
      'c4Failedmoved meanwhile',
      'c5Unknown result; verify before retryingAmazon did not confirm',
    ]);
  });
});
