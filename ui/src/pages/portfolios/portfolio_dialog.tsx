import { Group, Modal, NativeSelect, Stack, Text, TextInput } from '@mantine/core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ConfirmFooter, useConfirmTick } from '../../components/confirm_dialog';
import { canSubmitPortfolio } from './portfolio_rules';
import { BUDGET_POLICIES, type BudgetPolicy, type PortfolioForm } from './portfolios_client';

export interface DialogFailure {
  message: string;
  /** Counts failed submissions, so each one clears the tick again. */
  attempt: number;
}

export interface PortfolioDialogProps {
  editing: boolean;
  initial: PortfolioForm;
  currency: string;
  busy: boolean;
  failure: DialogFailure | null;
  onSubmit: (form: PortfolioForm) => void;
  onCancel: () => void;
}

/** Create or edit one portfolio; every change of a field, and every failure, clears the tick. */
export function PortfolioDialog({
  editing,
  initial,
  currency,
  busy,
  failure,
  onSubmit,
  onCancel,
}: PortfolioDialogProps) {
  const { t } = useTranslation('portfolio');
  const [form, setForm] = useState(initial);
  const { ticked, setTicked, clear } = useConfirmTick(failure?.attempt ?? 0);
  const change = (patch: Partial<PortfolioForm>) => {
    setForm((current) => ({ ...current, ...patch }));
    clear();
  };
  const title = t(editing ? 'workbench.edit' : 'workbench.create');
  return (
    <Modal
      opened
      title={title}
      onClose={busy ? () => {} : onCancel}
      closeOnClickOutside={!busy}
      closeOnEscape={!busy}
      withCloseButton={!busy}
    >
      <Stack gap="sm">
        <TextInput
          label={t('workbench.name')}
          value={form.portfolioName}
          maxLength={255}
          disabled={busy}
          onChange={(event) => change({ portfolioName: event.currentTarget.value })}
        />
        <NativeSelect
          label={t('workbench.policy')}
          value={form.budgetPolicy}
          disabled={busy}
          data={BUDGET_POLICIES.map((policy) => ({
            value: policy,
            label: t(`workbench.${policy}`),
          }))}
          onChange={(event) => change({ budgetPolicy: event.currentTarget.value as BudgetPolicy })}
        />
        {form.budgetPolicy !== 'NO_CAP' && (
          <TextInput
            label={`${t('workbench.cap')} ${currency}`}
            type="number"
            min={0.01}
            step={0.01}
            value={form.budgetAmount}
            disabled={busy}
            onChange={(event) => change({ budgetAmount: event.currentTarget.value })}
          />
        )}
        {form.budgetPolicy === 'DATE_RANGE' && (
          <Group grow>
            <TextInput
              label={t('workbench.start')}
              type="date"
              value={form.startDate}
              disabled={busy}
              onChange={(event) => change({ startDate: event.currentTarget.value })}
            />
            <TextInput
              label={t('workbench.end')}
              type="date"
              value={form.endDate}
              disabled={busy}
              onChange={(event) => change({ endDate: event.currentTarget.value })}
            />
          </Group>
        )}
        <Text size="xs" c="dimmed">
          {t('workbench.budgetNotice')}
        </Text>
        <ConfirmFooter
          tickLabel={t('workbench.confirm')}
          ticked={ticked}
          onTick={setTicked}
          busy={busy}
          error={failure?.message}
          canSubmit={canSubmitPortfolio(form, ticked)}
          submitLabel={t('workbench.submit')}
          cancelLabel={t('workbench.cancel')}
          onSubmit={() => onSubmit(form)}
          onCancel={onCancel}
        />
      </Stack>
    </Modal>
  );
}
