import {
  Alert,
  Button,
  Collapse,
  Group,
  Modal,
  NumberInput,
  Select,
  Stack,
  Text,
  TextInput,
} from '@mantine/core';
import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  RefinementFields,
  categoriesValid,
  categoryProblems,
  type CategoryTarget,
} from '../../../components/creation_inputs';
import { CAMPAIGN_TYPE } from '../ad_types';
import { REFINED_TARGETS_KEY } from '../child_attempts';
import { ParentStatus, RecoveryRegion } from './child_creation_frame';
import { failureMessage, invalidateListsWith, useChildCreation } from './use_child_creation';

const EMPTY: CategoryTarget = { categoryId: '' };

/** The body of the refined-category dialog, mounted while it is open. */
function RefinedCategoryForm({
  onDone,
  onBusy,
}: {
  onDone: () => void;
  onBusy: (busy: boolean) => void;
}) {
  const { t } = useTranslation(['campaign', 'creation']);
  const queryClient = useQueryClient();
  const creation = useChildCreation('sd', REFINED_TARGETS_KEY, 'adGroupId');
  const { parents, recovery } = creation;
  const [group, setGroup] = useState<string | null>(null);
  const [category, setCategory] = useState<CategoryTarget>(EMPTY);
  const [bid, setBid] = useState('');
  const [refineOpen, setRefineOpen] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  if (recovery.record) return <RecoveryRegion recovery={recovery} withCandidates />;

  const bidValue = bid.trim() === '' ? NaN : Number(bid);
  const categoryOk = categoriesValid([category]);
  const canCreate =
    !!group &&
    Number.isFinite(bidValue) &&
    bidValue > 0 &&
    categoryOk &&
    parents.status === 'ready' &&
    recovery.ready &&
    !busy;

  const create = async () => {
    if (!canCreate || !group) return;
    setBusy(true);
    onBusy(true);
    setError(null);
    try {
      await creation.submit({
        adGroupId: group,
        bid: bidValue,
        category: {
          categoryId: category.categoryId,
          ...(category.refinements ? { refinements: category.refinements } : {}),
        },
        campaignType: CAMPAIGN_TYPE.sd,
        isNegative: false,
      });
      await invalidateListsWith(queryClient, 'sd-targets');
      setGroup(null);
      setCategory(EMPTY);
      setBid('');
      onDone();
    } catch (failure) {
      setError(failureMessage(failure));
    } finally {
      setBusy(false);
      onBusy(false);
    }
  };

  return (
    <Stack gap="sm">
      <RecoveryRegion recovery={recovery} withCandidates />
      <Text size="sm">{t('categoryChild.hint')}</Text>
      <ParentStatus parents={parents} />
      <Select
        label={t('parents.adGroupId')}
        data={parents.options}
        value={group}
        onChange={setGroup}
        searchable
        disabled={busy || parents.status !== 'ready'}
      />
      <TextInput
        label={t('categoryChild.categoryId')}
        inputMode="numeric"
        value={category.categoryId}
        disabled={busy}
        onChange={(event) =>
          setCategory({ ...category, categoryId: event.currentTarget.value.trim() })
        }
      />
      <NumberInput
        label={t('fields.bid')}
        value={bid}
        disabled={busy}
        decimalScale={2}
        onChange={(value) => setBid(String(value))}
      />
      <Button variant="subtle" size="compact-sm" onClick={() => setRefineOpen((open) => !open)}>
        {t('creation:category.refine')}
      </Button>
      <Collapse expanded={refineOpen}>
        <RefinementFields category={category} onChange={setCategory} disabled={busy} />
      </Collapse>
      {category.categoryId !== '' && categoryProblems(category).length > 0 && (
        <Text size="sm" c="red">
          {t('creation:category.invalid')}
        </Text>
      )}
      {error && (
        <Alert color="red" variant="light" role="alert">
          {error}
        </Alert>
      )}
      <Group justify="flex-end">
        <Button variant="default" disabled={busy} onClick={onDone}>
          {t('audienceChild.cancel')}
        </Button>
        <Button disabled={!canCreate} loading={busy} onClick={() => void create()}>
          {t('categoryChild.confirm')}
        </Button>
      </Group>
    </Stack>
  );
}

/** "Add refined category" above the Sponsored Display product-target table, with its dialog. */
export function RefinedCategoryButton() {
  const { t } = useTranslation('campaign');
  const [opened, setOpened] = useState(false);
  const [busy, setBusy] = useState(false);
  const close = () => {
    if (!busy) setOpened(false);
  };
  return (
    <>
      <Button size="xs" variant="light" onClick={() => setOpened(true)}>
        {t('categoryChild.open')}
      </Button>
      <Modal
        opened={opened}
        onClose={close}
        title={t('categoryChild.open')}
        closeOnClickOutside={!busy}
        closeOnEscape={!busy}
        withCloseButton={!busy}
        size="lg"
      >
        {opened && (
          <RefinedCategoryForm
            onDone={() => {
              setBusy(false);
              setOpened(false);
            }}
            onBusy={setBusy}
          />
        )}
      </Modal>
    </>
  );
}
