import { Checkbox, Stack, Text, TextInput } from '@mantine/core';
import { useTranslation } from 'react-i18next';

export interface DisplayVideo {
  assetId: string;
  assetVersion: string;
}

export interface DisplayVideoInputProps {
  /** Absent when the option is not ticked. */
  value: DisplayVideo | undefined;
  onChange: (value: DisplayVideo | undefined) => void;
  disabled?: boolean;
}

/** A ticked video option is complete with both an asset and its version. */
export const displayVideoValid = (value: DisplayVideo | undefined) =>
  value === undefined || (value.assetId.trim() !== '' && value.assetVersion.trim() !== '');

/** The optional Sponsored Display video: asset and exact version, entered by id. */
export function DisplayVideoInput({ value, onChange, disabled }: DisplayVideoInputProps) {
  const { t } = useTranslation('creation');
  return (
    <Stack gap="xs">
      <Checkbox
        label={t('displayVideo.title')}
        checked={value !== undefined}
        disabled={disabled}
        onChange={(event) =>
          onChange(event.currentTarget.checked ? { assetId: '', assetVersion: '' } : undefined)
        }
      />
      {value ? (
        <>
          <Text size="sm" c="dimmed">
            {t('displayVideo.hint')}
          </Text>
          <TextInput
            label={t('displayVideo.asset')}
            value={value.assetId}
            disabled={disabled}
            spellCheck={false}
            // Another asset has other versions: the chosen one no longer applies.
            onChange={(event) =>
              onChange({ assetId: event.currentTarget.value.trim(), assetVersion: '' })
            }
          />
          <TextInput
            label={t('displayVideo.version')}
            value={value.assetVersion}
            disabled={disabled || value.assetId === ''}
            spellCheck={false}
            onChange={(event) =>
              onChange({ ...value, assetVersion: event.currentTarget.value.trim() })
            }
          />
        </>
      ) : null}
    </Stack>
  );
}
