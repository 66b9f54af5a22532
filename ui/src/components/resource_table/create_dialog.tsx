import { type FormEvent, useState } from 'react';
import { Button, Grid, Group, Modal } from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { buildPayload, initialFormValues, missingRequiredField } from './create_form';
import { errorMessage } from './error_message';
import { FormFieldInput } from './form_field_input';
import type { Texts } from './texts';
import type { CreateForm, FormValues } from './types';

interface CreateDialogProps {
  title: string;
  form: CreateForm;
  onClose: () => void;
  onCreated: () => void;
  texts: Texts;
}

/** Mounted when opened, so every opening starts from the fields' defaults. */
export function CreateDialog({ title, form, onClose, onCreated, texts }: CreateDialogProps) {
  const [values, setValues] = useState<FormValues>(() => initialFormValues(form.fields));
  const [creating, setCreating] = useState(false);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (creating) return;
    const missing = missingRequiredField(form.fields, values);
    if (missing) {
      notifications.show({ color: 'red', message: texts('required', { field: missing.label }) });
      return;
    }
    const id = notifications.show({
      loading: true,
      message: texts('creating'),
      autoClose: false,
      withCloseButton: false,
    });
    setCreating(true);
    try {
      await form.create(buildPayload(form.fields, values));
      notifications.update({
        id,
        loading: false,
        color: 'green',
        message: texts('created'),
        autoClose: 3000,
        withCloseButton: true,
      });
      setCreating(false);
      onCreated();
    } catch (error) {
      notifications.update({
        id,
        loading: false,
        color: 'red',
        message: texts('failed', { error: errorMessage(error) }),
        autoClose: 6000,
        withCloseButton: true,
      });
      setCreating(false);
    }
  };

  return (
    <Modal opened onClose={onClose} title={texts('newTitle', { title })} size="lg">
      <form onSubmit={(event) => void submit(event)} noValidate>
        <Grid>
          {form.fields.map((field) => (
            <Grid.Col key={field.key} span={field.full ? 12 : 6}>
              <FormFieldInput
                field={field}
                value={values[field.key]}
                onChange={(value) => setValues((old) => ({ ...old, [field.key]: value }))}
              />
            </Grid.Col>
          ))}
        </Grid>
        <Group justify="flex-end" mt="lg">
          <Button variant="default" onClick={onClose} disabled={creating}>
            {texts('cancel')}
          </Button>
          <Button type="submit" loading={creating}>
            {texts('create')}
          </Button>
        </Group>
      </form>
    </Modal>
  );
}
