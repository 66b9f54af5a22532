import { NUMBER_FIELDS, numberFieldMessage, parseNumberField } from '../number_field';

describe('parseNumberField', () => {
  it.each([
    ['12', {}, { ok: true, value: 12 }],
    [' 12.5 ', {}, { ok: true, value: 12.5 }],
    ['0', {}, { ok: true, value: 0 }],
    ['', {}, { ok: false, error: 'blank' }],
    ['   ', {}, { ok: false, error: 'blank' }],
    ['12abc', {}, { ok: false, error: 'invalid' }],
    ['abc', {}, { ok: false, error: 'invalid' }],
    ['1,000', {}, { ok: false, error: 'invalid' }],
    ['1e3', {}, { ok: false, error: 'invalid' }],
    ['0x10', {}, { ok: false, error: 'invalid' }],
    ['12.', {}, { ok: false, error: 'invalid' }],
    ['.5', {}, { ok: false, error: 'invalid' }],
    ['1.2.3', {}, { ok: false, error: 'invalid' }],
    ['Infinity', {}, { ok: false, error: 'invalid' }],
    ['-1', {}, { ok: false, error: 'invalid' }],
    ['-1', { allowNegative: true }, { ok: true, value: -1 }],
    ['1.234', { decimals: 2 }, { ok: false, error: 'decimals' }],
    ['1.23', { decimals: 2 }, { ok: true, value: 1.23 }],
    ['5', { decimals: 0 }, { ok: true, value: 5 }],
    ['5.0', { decimals: 0 }, { ok: false, error: 'decimals' }],
  ] as const)('reads "%s" with %j as %j', (text, rules, expected) => {
    expect(parseNumberField(text, rules)).toEqual(expected);
  });

  it.each([
    // The daily budget: greater than 0, cents at most.
    ['money', '0', { ok: false, error: 'above' }],
    ['money', '-1', { ok: false, error: 'invalid' }],
    ['money', '1.234', { ok: false, error: 'decimals' }],
    ['money', 'abc', { ok: false, error: 'invalid' }],
    ['money', '12', { ok: true, value: 12 }],
    ['money', '12.5', { ok: true, value: 12.5 }],
    ['bid', '0.01', { ok: false, error: 'min' }],
    ['bid', '0.02', { ok: true, value: 0.02 }],
    ['percent', '100.5', { ok: false, error: 'max' }],
    ['percent', '100', { ok: true, value: 100 }],
    ['threshold', '0', { ok: true, value: 0 }],
    ['threshold', '0.333333', { ok: true, value: 0.333333 }],
  ] as const)('the %s field reads "%s" as %j', (field, text, expected) => {
    expect(parseNumberField(text, NUMBER_FIELDS[field])).toEqual(expected);
  });

  it('names the locale key and the limits of a refusal', () => {
    expect(numberFieldMessage('decimals', NUMBER_FIELDS.money)).toEqual({
      key: 'numberField.decimals',
      values: { count: 2, min: 0, max: undefined },
    });
  });
});
