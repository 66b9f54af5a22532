import { sessionRecord } from '../session_record';

interface Attempt {
  requestKey: string;
  startedAt: number;
}
const isAttempt = (value: unknown): value is Attempt =>
  !!value &&
  typeof (value as Attempt).requestKey === 'string' &&
  typeof (value as Attempt).startedAt === 'number';

describe('session records', () => {
  const record = sessionRecord('tavrin:attempt:kw-1', isAttempt);

  it('keeps a record across reads and removes it', () => {
    expect(record.read()).toBeNull();
    expect(record.write({ requestKey: 'k', startedAt: 5 })).toBe(true);
    expect(sessionStorage.getItem('tavrin:attempt:kw-1')).toBe('{"requestKey":"k","startedAt":5}');
    expect(record.read()).toEqual({ requestKey: 'k', startedAt: 5 });
    record.remove();
    expect(record.read()).toBeNull();
  });

  it.each([['not json {'], ['{"requestKey":1}'], ['null']])('reads %s as no record', (stored) => {
    sessionStorage.setItem('tavrin:attempt:kw-1', stored);
    expect(record.read()).toBeNull();
  });

  it('reports a refused write instead of throwing', () => {
    const spy = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(record.write({ requestKey: 'k', startedAt: 1 })).toBe(false);
    spy.mockRestore();
  });
});
