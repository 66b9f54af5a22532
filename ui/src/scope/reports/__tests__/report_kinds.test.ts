import {
  adTypeOfPath,
  defaultKind,
  dimensionOfKind,
  kindParts,
  kindsOf,
  taskStageText,
  tasksOfType,
} from '../report_kinds';

describe('report kinds', () => {
  it.each([
    ['/reports/sb', 'sb'],
    ['/reports/sd', 'sd'],
    ['/reports/sp', 'sp'],
    ['/business', 'sp'], // the business link page embeds the SP view
  ])('the path %s serves %s', (path, adType) => {
    expect(adTypeOfPath(path)).toBe(adType);
  });

  it('offers the kinds of each ad type in order', () => {
    expect(kindsOf('sd')).toEqual([
      'sd_campaigns',
      'sd_adgroups',
      'sd_targeting',
      'sd_advertised_product',
    ]);
    expect(kindsOf('sb')).toHaveLength(6);
    expect(defaultKind('sp', true)).toBe('sp_advertised_product');
    expect(defaultKind('sb', false)).toBe('sb_campaigns');
  });

  it.each([
    ['sp_adgroups', 'adGroup'],
    ['sb_placement', 'placement'],
    ['sp_search_term', 'searchTerm'],
    ['sb_keywords', 'keyword'],
    ['sd_targeting', 'target'],
    ['sp_purchased_product', 'product'],
    ['sp_campaigns', 'campaign'],
    ['sp_unheard_of', 'campaign'],
  ])('%s starts on the %s dimension', (kind, dimension) => {
    expect(dimensionOfKind(kind)).toBe(dimension);
  });

  it('names known kinds by key and unknown ones by their words', () => {
    expect(kindParts('sb_search_term')).toMatchObject({
      adType: 'SB',
      textKey: 'workbench.kinds.search_term',
    });
    expect(kindParts('sp_search_terms')).toMatchObject({
      adType: 'SP',
      textKey: null,
      words: 'search terms',
    });
  });
});

describe('task stage text', () => {
  it.each([
    [{ status: 'active', stage: 'downloading' }, 'workbench.stages.downloading'],
    [{ status: 'failed', stage: 'downloading' }, 'workbench.stages.failed'],
    [{ status: 'waiting', stage: null }, 'workbench.stages.waiting'],
    [{ status: 'delayed', stage: 'unknown' }, 'workbench.stages.delayed'],
    [{ status: 'completed', stage: 'ready' }, 'workbench.stages.ready'],
    [{ status: 'cancelled', stage: null }, null],
  ])('%o shows %s', (task, key) => {
    expect(taskStageText(task).key).toBe(key);
  });

  it('keeps the tasks whose kind starts with the ad type, in any case', () => {
    const tasks = [
      { id: '1', reportKind: 'SP_campaigns', status: 'waiting' },
      { id: '2', reportKind: 'sb_keywords', status: 'waiting' },
    ];
    expect(tasksOfType(tasks, 'sp').map((t) => t.id)).toEqual(['1']);
  });
});
