import { apiRequest, expectedVersions } from '../../../api';
import { server } from '../../../testing/msw_server';
import {
  campaign,
  campaignService,
  type CampaignScenario,
} from '../../../testing/handlers/campaigns';
import { outcomeKind, readBulkResult } from '../item_outcome';

async function pauseAll(scenario: CampaignScenario, stale: string[] = []) {
  const rows = [campaign({ id: 'a' }), campaign({ id: 'b' }), campaign({ id: 'c' })];
  const service = campaignService(rows, scenario);
  server.use(...service.handlers);
  const versions = expectedVersions(rows);
  for (const id of stale) versions[id] = '2020-01-01T00:00:00Z';
  const answer = await apiRequest('/ads/campaigns/bulk', {
    method: 'POST',
    body: JSON.stringify({
      ids: ['a', 'b', 'c'],
      action: 'pause',
      payload: { expectedVersions: versions },
    }),
  });
  return { result: readBulkResult(answer), service };
}

describe('bulk results read through the kit', () => {
  it('fails only the item whose expected version is stale', async () => {
    const { result, service } = await pauseAll('ok', ['b']);
    expect(result.items?.map(outcomeKind)).toEqual(['confirmed', 'failed', 'confirmed']);
    expect(result).toMatchObject({ updated: 2, failed: 1, skipped: 0 });
    expect(service.rows().map((row) => row.status)).toEqual(['paused', 'enabled', 'paused']);
  });

  it.each([
    ['localOnly', ['localOnly', 'localOnly', 'localOnly']],
    ['unknown', ['unknown', 'unknown', 'unknown']],
  ] as const)('reads the %s scenario item by item', async (scenario, kinds) => {
    const { result } = await pauseAll(scenario);
    expect(result.items?.map(outcomeKind)).toEqual(kinds);
  });

  it('keeps the absence of items when the service sent none', async () => {
    const { result } = await pauseAll('withoutItems');
    expect(result).toEqual({ updated: 3, failed: 0, skipped: 0 });
  });
});
