import { Checkbox, Select, Textarea, TextInput } from '@mantine/core';
import { choiceOptions } from './choice_options';
import type { FormField, FormValue } from './types';

interface FormFieldInputProps {
  field: FormField;
  value: FormValue | undefined;
  onChange: (value: FormValue) => void;
}

function textOf(value: FormValue | undefined): string {
  return value === undefined || value === false ? '' : String(value);
}

/** One input of the create form. The required mark is part of the label, not a browser check,
 *  so an empty required field reaches the form's own message instead of a native bubble. */
export function FormFieldInput({ field, value, onChange }: FormFieldInputProps) {
  const label = field.required ? `${field.label} *` : field.label;
  switch (field.kind) {
    case 'select':
      return (
        <Select
          label={label}
          placeholder={field.placeholder}
          data={choiceOptions(field.options)}
          searchable={field.searchable}
          value={textOf(value) || null}
          onChange={(next) => onChange(next ?? '')}
          comboboxProps={{ withinPortal: true }}
        />
      );
    case 'checkbox':
      return (
        <Checkbox
          mt="md"
          label={label}
          checked={value === true}
          onChange={(event) => onChange(event.currentTarget.checked)}
        />
      );
    case 'textarea':
      return (
        <Textarea
          label={label}
          placeholder={field.label}
          rows={3}
          value={textOf(value)}
          onChange={(event) => onChange(event.currentTarget.value)}
        />
      );
    case 'number':
    case 'date':
    case 'text':
    case undefined:
      return (
        <TextInput
          label={label}
          type={field.kind ?? 'text'}
          step={field.kind === 'number' ? 'any' : undefined}
          placeholder={field.placeholder}
          value={textOf(value)}
          onChange={(event) => onChange(event.currentTarget.value)}
        />
      );
  }
}
