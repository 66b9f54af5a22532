import { buildPayload, initialFormValues, missingRequiredField } from '../create_form';
import type { FormField, FormValues } from '../types';

const fields: FormField[] = [
  { key: 'name', label: 'Name', required: true },
  { key: 'budget', label: 'Budget', kind: 'number', required: true },
  { key: 'active', label: 'Active', kind: 'checkbox', required: true },
  { key: 'state', label: 'State', kind: 'select', default: 'enabled' },
  { key: 'note', label: 'Note', kind: 'textarea' },
];

describe('create form', () => {
  it('opens with defaults, false for boxes and empty text otherwise', () => {
    expect(initialFormValues(fields)).toEqual({
      name: '',
      budget: '',
      active: false,
      state: 'enabled',
      note: '',
    });
  });

  it.each<[string, FormValues, string | undefined]>([
    ['everything filled', { name: 'A', budget: '5', active: true }, undefined],
    ['an unticked box and the number 0 pass', { name: 'A', budget: 0, active: false }, undefined],
    ['empty text fails', { name: '', budget: '5', active: true }, 'Name'],
    ['an absent value fails', { name: 'A', active: true }, 'Budget'],
    ['the first missing field is named', { budget: '', active: false }, 'Name'],
  ])('required rule: %s', (_case, values, missing) => {
    expect(missingRequiredField(fields, values)?.label).toBe(missing);
  });

  it.each<[string, FormValues, Record<string, unknown>]>([
    [
      'keeps set values, drops empty text, parses numbers',
      { name: 'A', budget: '12.5', active: false, state: 'enabled', note: '' },
      { name: 'A', budget: 12.5, active: false, state: 'enabled' },
    ],
    ['number 0 is kept', { budget: 0 }, { budget: 0 }],
    ['unparseable numbers become NaN', { budget: 'abc' }, { budget: Number.NaN }],
  ])('payload: %s', (_case, values, expected) => {
    expect(buildPayload(fields, values)).toEqual(expected);
  });
});
