import { readAllPages, readList, readPage } from '../list_envelope';

describe('list readers', () => {
  it.each([
    ['a bare list', [1, 2], [1, 2]],
    ['a list in data', { data: [3], total: 1 }, [3]],
    ['data that is not a list', { data: { id: 1 } }, []],
    ['null', null, []],
    ['text', 'oops', []],
  ])('readList takes %s', (_case, answer, expected) => {
    expect(readList(answer)).toEqual(expected);
  });

  it.each([
    ['items and a next offset', { items: [1], next: 50 }, { items: [1], next: 50 }],
    ['the last page', { items: [1], next: null }, { items: [1], next: null }],
    ['a next offset as text', { items: [], next: '100' }, { items: [], next: 100 }],
    ['a next that is no offset', { items: [1], next: 'later' }, { items: [1], next: null }],
    ['a negative next', { items: [1], next: -5 }, { items: [1], next: null }],
    ['a bare list is one page', [1, 2], { items: [1, 2], next: null }],
    ['a data envelope is one page', { data: [7] }, { items: [7], next: null }],
  ])('readPage takes %s', (_case, answer, expected) => {
    expect(readPage(answer)).toEqual(expected);
  });
});

describe('readAllPages', () => {
  const pages = (answers: unknown[]) => {
    const asked: Array<{ limit: number; offset: number }> = [];
    const fetchPage = async (query: { limit: number; offset: number }) => {
      asked.push(query);
      return answers[asked.length - 1];
    };
    return { asked, fetchPage };
  };

  it('follows next until the last page', async () => {
    const { asked, fetchPage } = pages([
      { items: [1, 2], next: 2 },
      { items: [3, 4], next: 4 },
      { items: [5], next: null },
    ]);
    await expect(readAllPages(fetchPage, { limit: 2, maxPages: 10 })).resolves.toEqual({
      items: [1, 2, 3, 4, 5],
      truncated: false,
    });
    expect(asked).toEqual([
      { limit: 2, offset: 0 },
      { limit: 2, offset: 2 },
      { limit: 2, offset: 4 },
    ]);
  });

  it('stops at the page limit and says the list was cut', async () => {
    const { asked, fetchPage } = pages([
      { items: [1], next: 1 },
      { items: [2], next: 2 },
      { items: [3], next: 3 },
    ]);
    await expect(readAllPages(fetchPage, { limit: 1, maxPages: 2 })).resolves.toEqual({
      items: [1, 2],
      truncated: true,
    });
    expect(asked).toHaveLength(2);
  });

  it('ends on a next that does not move forward', async () => {
    const { asked, fetchPage } = pages([
      { items: [1], next: 1 },
      { items: [2], next: 1 },
    ]);
    await expect(readAllPages(fetchPage, { limit: 1, maxPages: 50 })).resolves.toEqual({
      items: [1, 2],
      truncated: false,
    });
    expect(asked).toHaveLength(2);
  });
});
