import { formatDateTime, isValidDate, isValidRange, presetRange, todayInZone } from '..';

// 01:00 UTC on 1 March 2024 is still 29 February in Los Angeles.
const MARCH_1_0100_UTC = new Date(Date.UTC(2024, 2, 1, 1, 0, 0));

describe('today and presets', () => {
  it('takes the calendar date of the zone across a date boundary', () => {
    expect(todayInZone('America/Los_Angeles', MARCH_1_0100_UTC)).toBe('2024-02-29');
    expect(todayInZone('UTC', MARCH_1_0100_UTC)).toBe('2024-03-01');
    expect(todayInZone('Not/AZone', MARCH_1_0100_UTC)).toBe('2024-03-01');
  });

  it.each([
    ['today', '2024-02-29', '2024-02-29'],
    ['yesterday', '2024-02-28', '2024-02-28'],
    ['7d', '2024-02-22', '2024-02-28'],
    ['14d', '2024-02-15', '2024-02-28'],
    ['30d', '2024-01-30', '2024-02-28'],
    ['month', '2024-02-01', '2024-02-29'],
    ['last_month', '2024-01-01', '2024-01-31'],
    ['ytd', '2024-01-01', '2024-02-29'],
  ])('"%s" in Los Angeles at 01:00 UTC on March 1 is %s to %s', (preset, from, to) => {
    expect(presetRange(preset, 'America/Los_Angeles', MARCH_1_0100_UTC)).toEqual({ from, to });
  });

  it('"last_month" in January is December of the year before; "custom" has no range', () => {
    const jan = new Date(Date.UTC(2025, 0, 15, 12));
    expect(presetRange('last_month', 'UTC', jan)).toEqual({ from: '2024-12-01', to: '2024-12-31' });
    expect(presetRange('custom', 'UTC', jan)).toBeNull();
  });
});

describe('validation', () => {
  it.each([
    ['2024-02-29', true],
    ['2023-02-29', false],
    ['2024-02-30', false],
    ['2024-13-01', false],
    ['2024-2-01', false],
    ['2024-02-01T00:00', false],
    ['', false],
  ])('date %j valid: %s', (text, valid) => {
    expect(isValidDate(text)).toBe(valid);
  });

  it.each([
    ['365 days apart', '2023-01-01', '2024-01-01', true],
    ['366 days apart', '2024-01-01', '2025-01-01', false],
    ['the same day', '2024-05-05', '2024-05-05', true],
    ['from after to', '2024-05-06', '2024-05-05', false],
    ['an invalid end', '2024-02-01', '2024-02-30', false],
  ])('range %s: %s', (_name, from, to, valid) => {
    expect(isValidRange(from, to)).toBe(valid);
  });

  it('honours a smaller maximum', () => {
    expect(isValidRange('2024-01-01', '2024-01-31', 30)).toBe(false);
    expect(isValidRange('2024-01-01', '2024-01-30', 30)).toBe(true);
  });
});

describe('date-time text', () => {
  it('reads seconds and milliseconds of one instant alike, and shows "—" for nothing usable', () => {
    const ms = Date.UTC(2024, 4, 6, 7, 8, 9);
    const text = formatDateTime(ms, { language: 'en-US', timeZone: 'UTC' });
    expect(formatDateTime(ms / 1000, { language: 'en-US', timeZone: 'UTC' })).toBe(text);
    expect(text).toContain('2024');
    expect(text).toContain('07:08:09');
    expect(formatDateTime('2024-05-06T07:08:09Z', { language: 'en-US' })).toBe(text);
    for (const bad of [null, undefined, '', 'not a date', Number.NaN, {}]) {
      expect(formatDateTime(bad)).toBe('—');
    }
  });

  it('formats in the given zone and language', () => {
    const ms = Date.UTC(2024, 4, 6, 23, 0, 0);
    expect(formatDateTime(ms, { language: 'zh-CN', timeZone: 'Asia/Shanghai' })).toContain(
      '2024/5/7 07:00:00',
    );
  });
});
