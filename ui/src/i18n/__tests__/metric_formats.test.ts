import {
  acosChip,
  currencyDecimals,
  currencySymbol,
  formatAmount,
  formatBudget,
  formatInteger,
  formatMoney,
  formatRatio,
  roasChip,
} from '../metric_formats';

describe('metric formats', () => {
  it.each([
    ['integer', formatInteger(12345), '12,345'],
    ['integer from numeric text', formatInteger('987654'), '987,654'],
    ['integer absent', formatInteger(undefined), '—'],
    ['integer not a number', formatInteger('n/a'), '—'],
    ['ratio', formatRatio(0.0345), '3.45%'],
    ['ratio zero', formatRatio(0), '0.00%'],
    ['ratio absent', formatRatio(null), '—'],
    ['ratio infinite', formatRatio(Number.POSITIVE_INFINITY), '—'],
    ['dollars', formatMoney(1234.5, 'USD'), '$1,234.50'],
    ['dollars when the scope names no currency', formatMoney(1234.5, null), '$1,234.50'],
    ['euros', formatMoney(1234.5, 'EUR'), '€1,234.50'],
    ['yen without decimals', formatMoney(1234.5, 'JPY'), '¥1,235'],
    ['lower-case code', formatMoney(3, 'eur'), '€3.00'],
    ['negative money', formatMoney(-5, 'USD'), '-$5.00'],
    ['unknown code keeps the amount and names the code', formatMoney(7, 'XX1'), '7.00 XX1'],
    ['money absent', formatMoney(undefined, 'EUR'), '—'],
    ['budget in dollars', formatBudget(1234.5, 'USD'), '1234.50 USD'],
    ['budget from numeric text', formatBudget('20', null), '20.00 USD'],
    ['budget in euros', formatBudget(1234.5, 'EUR'), '1234.50 EUR'],
    ['budget in yen', formatBudget(1234.5, 'JPY'), '1235 JPY'],
    ['budget absent', formatBudget(null, 'USD'), '-'],
  ])('%s', (_case, shown, expected) => {
    expect(shown).toBe(expected);
  });

  it.each([
    ['USD', 2],
    ['EUR', 2],
    ['JPY', 0],
    [null, 2],
  ])('writes %s with %i decimals', (currency, decimals) => {
    expect(currencyDecimals(currency)).toBe(decimals);
  });

  it.each([
    // The tone is judged on the unrounded value: 0.2499 shows 25.0% but is still a success.
    [0.2499, '25.0%', 'success'],
    [0.25, '25.0%', 'warning'],
    [0.4, '40.0%', 'warning'],
    [0.4001, '40.0%', 'danger'],
    [0, '0.0%', 'success'],
    [null, '—', 'muted'],
    [Number.NaN, '—', 'muted'],
  ])('ACoS %s reads %s (%s)', (value, text, tone) => {
    expect(acosChip(value)).toEqual({ text, tone });
  });

  it.each([
    [4, '4.00x', 'success'],
    [3.999, '4.00x', 'warning'],
    [2, '2.00x', 'warning'],
    [1.99, '1.99x', 'danger'],
    [undefined, '—', 'muted'],
    [Number.POSITIVE_INFINITY, '—', 'muted'],
  ])('ROAS %s reads %s (%s)', (value, text, tone) => {
    expect(roasChip(value)).toEqual({ text, tone });
  });

  it.each([
    [1234.5, undefined, '1,234.50'],
    [-5, undefined, '-5.00'],
    ['0.125', undefined, '0.13'],
    [null, undefined, '—'],
    [Number.NaN, undefined, '—'],
    [1234.5, 'EUR', '1,234.50'],
    [1234.5, 'JPY', '1,235'],
    ['994', 'jpy', '994'],
  ])('amount %s in %s reads %s', (value, currency, text) => {
    expect(formatAmount(value, currency)).toBe(text);
  });

  it.each([
    ['USD', 'US$'],
    ['eur', '€'],
    ['CNY', '¥'],
    ['XYZ', 'XYZ'],
    ['not a code', 'NOT A CODE'],
  ])('the zh-CN symbol of %s is %s', (code, symbol) => {
    expect(currencySymbol(code)).toBe(symbol);
  });
});
