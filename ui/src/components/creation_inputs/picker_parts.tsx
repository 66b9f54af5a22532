import { Alert, Button, Group, Loader, Text, TextInput } from '@mantine/core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

// Pieces every look-up picker shares: the search box, the loading / failure / empty states, the
// chosen-value chips and the pager.

export const SEARCH_MAX = 128;

export function PickerSearch({
  label,
  onApply,
  disabled,
}: {
  label: string;
  onApply: (search: string) => void;
  disabled?: boolean;
}) {
  const { t } = useTranslation('creation');
  const [text, setText] = useState('');
  const apply = () => onApply(text.trim());
  return (
    <Group gap="xs" align="flex-end" wrap="nowrap">
      <TextInput
        style={{ flex: 1 }}
        aria-label={label}
        placeholder={label}
        value={text}
        maxLength={SEARCH_MAX}
        disabled={disabled}
        onChange={(event) => setText(event.currentTarget.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter') {
            event.preventDefault();
            apply();
          }
        }}
      />
      <Button variant="default" onClick={apply} disabled={disabled}>
        {t('catalog.find')}
      </Button>
    </Group>
  );
}

export function PickerState({
  loading,
  loadingText,
  error,
  errorText,
  retryText,
  onRetry,
  empty,
  emptyText,
}: {
  loading: boolean;
  /** Without a text the spinner stands alone. */
  loadingText?: string;
  error: boolean;
  errorText: string;
  retryText: string;
  onRetry: () => void;
  empty: boolean;
  emptyText: string;
}) {
  if (loading)
    return (
      <Group gap="xs" role="status">
        <Loader size="xs" aria-label={loadingText} />
        {loadingText ? <Text size="sm">{loadingText}</Text> : null}
      </Group>
    );
  if (error)
    return (
      <Alert color="red" variant="light" role="alert">
        <Group justify="space-between" gap="sm">
          <Text size="sm">{errorText}</Text>
          <Button size="compact-sm" variant="light" color="red" onClick={onRetry}>
            {retryText}
          </Button>
        </Group>
      </Alert>
    );
  if (empty)
    return (
      <Text size="sm" c="dimmed">
        {emptyText}
      </Text>
    );
  return null;
}

export function ChosenChips({
  items,
  ariaLabel,
  onRemove,
  disabled,
}: {
  items: ReadonlyArray<{ value: string; label: string }>;
  ariaLabel: (value: string) => string;
  onRemove: (value: string) => void;
  disabled?: boolean;
}) {
  if (items.length === 0) return null;
  return (
    <Group gap={6}>
      {items.map((item) => (
        <Button
          key={item.value}
          size="compact-xs"
          variant="light"
          aria-label={ariaLabel(item.value)}
          disabled={disabled}
          onClick={() => onRemove(item.value)}
        >
          {`${item.label} ×`}
        </Button>
      ))}
    </Group>
  );
}

export function Pager({
  summary,
  canPrevious,
  canNext,
  onPrevious,
  onNext,
}: {
  summary: string;
  canPrevious: boolean;
  canNext: boolean;
  onPrevious: () => void;
  onNext: () => void;
}) {
  const { t } = useTranslation('creation');
  return (
    <Group justify="space-between" gap="sm">
      <Text size="sm">{summary}</Text>
      <Group gap="xs">
        <Button size="compact-sm" variant="default" disabled={!canPrevious} onClick={onPrevious}>
          {t('catalog.previous')}
        </Button>
        <Button size="compact-sm" variant="default" disabled={!canNext} onClick={onNext}>
          {t('catalog.next')}
        </Button>
      </Group>
    </Group>
  );
}
