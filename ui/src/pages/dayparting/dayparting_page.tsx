import {
  Alert,
  Badge,
  Button,
  Group,
  Loader,
  Select,
  Stack,
  Tabs,
  Text,
  Title,
} from '@mantine/core';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  changePlanState,
  DAYPARTING_CAMPAIGNS_KEY,
  DAYPARTING_HISTORY_KEY,
  DAYPARTING_KEY,
  fetchPlans,
  fetchRuleCampaigns,
  reconcilePlan,
  type DaypartPlan,
  type DaypartSlot,
} from '../../api';
import { usePermissions } from '../../auth';
import { LoadFailed } from '../../components/load_failed';
import { errorMessage } from '../../components/resource_table';
import { ScopeBar, useAdsScope, usePageNavigation } from '../../scope';
import { HistoryView } from './history_view';
import { ObjectsTable } from './objects_table';
import { PlanEditor, type EditorOpening } from './plan_editor';
import { SlotTable } from './slot_table';
import {
  canChangeState,
  cellForm,
  DEFAULT_SLOT_FORM,
  isLegacyPlan,
  isUnconfirmed,
  planSlots,
  slotForm,
} from './slots';
import { StateDialog } from './state_dialog';
import { WeekGrid } from './week_grid';

export const DAYPARTING_MANAGE = 'ads:dayparting:manage';

type View = 'week' | 'slots' | 'objects' | 'history';
const VIEWS: Array<[View, string]> = [
  ['week', 'week_view'],
  ['slots', 'time_slots'],
  ['objects', 'controlled_objects'],
  ['history', 'execution_history'],
];

/** Dayparting plans on "/schedule": weekly timetables that set, pause or resume one campaign. */
export default function DaypartingPage() {
  const { t } = useTranslation('ui');
  const { scope, isScopeReady, scopedQueryKey } = useAdsScope();
  const navigation = usePageNavigation();
  const canManage = usePermissions().has(DAYPARTING_MANAGE);
  const queryClient = useQueryClient();

  const [view, setView] = useState<View>('week');
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [editor, setEditor] = useState<(EditorOpening & { opening: number }) | null>(null);
  const [toggling, setToggling] = useState<DaypartPlan | null>(null);
  const [toggleFailures, setToggleFailures] = useState(0);
  const [status, setStatus] = useState<string | null>(null);

  const plans = useQuery({
    queryKey: scopedQueryKey(DAYPARTING_KEY),
    queryFn: () => fetchPlans(scope.adAccountId),
    enabled: isScopeReady,
    retry: false,
  });
  const campaigns = useQuery({
    queryKey: scopedQueryKey(DAYPARTING_CAMPAIGNS_KEY),
    queryFn: () => fetchRuleCampaigns(scope.adAccountId),
    enabled: isScopeReady,
  });

  const invalidate = useCallback(
    (key: string) => queryClient.invalidateQueries({ queryKey: scopedQueryKey(key) }),
    [queryClient, scopedQueryKey],
  );

  // Never retried: a second attempt would act on a version nobody reviewed.
  const stateChange = useMutation({
    mutationFn: (plan: DaypartPlan) => changePlanState(plan, plan.isActive !== true),
    retry: false,
    onSuccess: () => invalidate(DAYPARTING_KEY),
  });
  const reconcile = useMutation({
    mutationFn: reconcilePlan,
    retry: false,
    onSuccess: () => Promise.all([invalidate(DAYPARTING_KEY), invalidate(DAYPARTING_HISTORY_KEY)]),
  });

  const planList = plans.data ?? [];
  const selected = planList.find((plan) => String(plan.id) === selectedId) ?? null;
  const slots = useMemo(() => planSlots(selected), [selected]);
  const unconfirmed = isUnconfirmed(selected);

  const campaignName = useCallback(
    (id: DaypartPlan['campaignId']) => {
      if (id === null || id === undefined) return '—';
      const campaign = campaigns.data?.find((entry) => String(entry.id) === String(id));
      return campaign?.campaignName || String(id);
    },
    [campaigns.data],
  );

  const openEditor = (opening: EditorOpening) =>
    setEditor((current) => ({ ...opening, opening: (current?.opening ?? 0) + 1 }));

  const editSelected = (slot: DaypartSlot | null, day?: number, hour?: number) => {
    if (!selected || isUnconfirmed(selected)) return;
    if (slot) {
      openEditor({
        plan: selected,
        slots: slots.filter((entry) => entry !== slot),
        form: slotForm(slot),
      });
    } else {
      openEditor({
        plan: selected,
        slots,
        form: day === undefined || hour === undefined ? DEFAULT_SLOT_FORM : cellForm(day, hour),
      });
    }
  };

  const confirmToggle = () => {
    if (!toggling) return;
    stateChange.mutate(toggling, {
      onSuccess: () => {
        setToggling(null);
        setStatus(
          t('plan_status_updated_disabling_does_not_restore_previous_budgets_or_delivery_status'),
        );
      },
      onError: (error) => {
        setToggleFailures((count) => count + 1);
        setStatus(errorMessage(error));
      },
    });
  };

  const runReconcile = (plan: DaypartPlan) =>
    reconcile.mutate(plan, {
      onSuccess: (answer) =>
        setStatus(
          answer?.schedule?.lastExecution?.message ||
            t('platform_reconciliation_complete_the_plan_remains_disabled'),
        ),
      onError: (error) => setStatus(errorMessage(error)),
    });

  const planBody = (content: React.ReactNode) => {
    if (!selected) {
      return (
        <Text size="sm" c="dimmed">
          {t('select_or_create_a_plan_to_configure_weekly_time_slots')}
        </Text>
      );
    }
    if (isLegacyPlan(selected)) {
      return (
        <Alert color="yellow" variant="light">
          {t(
            'this_legacy_plan_uses_a_different_schedule_format_reconfigure_it_in_the_editor_it_wil',
          )}
        </Alert>
      );
    }
    return content;
  };

  const commandBar = (
    <Group gap="sm" align="center">
      <Select
        aria-label={t('select_dayparting_plan')}
        placeholder={t('select_a_plan')}
        data={planList.map((plan) => ({
          value: String(plan.id),
          label: plan.planName || String(plan.id),
        }))}
        value={selected ? selectedId : null}
        onChange={setSelectedId}
        searchable
        allowDeselect={false}
        w={260}
      />
      {selected && (
        <>
          <Badge color={selected.isActive ? 'green' : 'gray'} variant="light">
            {selected.isActive ? t('enabled') : t('disabled')}
          </Badge>
          <Text size="sm" c="dimmed">
            {selected.schedule?.timezone || t('time_zone_not_recorded_for_this_legacy_plan')}
          </Text>
          <Button
            size="xs"
            variant="light"
            disabled={!canManage || unconfirmed}
            onClick={() => editSelected(null)}
          >
            {t('edit_time_slots')}
          </Button>
          {unconfirmed && (
            <Button
              size="xs"
              color="orange"
              loading={reconcile.isPending}
              disabled={!canManage}
              onClick={() => runReconcile(selected)}
            >
              {t('reconcile_platform_and_keep_disabled')}
            </Button>
          )}
          <Button
            size="xs"
            color={selected.isActive ? 'red' : undefined}
            disabled={!canManage || !canChangeState(selected)}
            onClick={() => setToggling(selected)}
          >
            {selected.isActive ? t('disable_plan') : t('enable_plan')}
          </Button>
        </>
      )}
    </Group>
  );

  const planViews = () => {
    if (plans.isError) {
      return (
        <LoadFailed
          message={t('could_not_load_plans')}
          retryLabel={t('retry')}
          onRetry={() => void plans.refetch()}
        />
      );
    }
    if (plans.isPending) return <Loader size="sm" />;
    return (
      <Tabs value={view} onChange={(next) => next && setView(next as View)} keepMounted={false}>
        <Tabs.List aria-label={t('dayparting_views')}>
          {VIEWS.map(([value, key]) => (
            <Tabs.Tab key={value} value={value}>
              {t(key)}
            </Tabs.Tab>
          ))}
        </Tabs.List>
        {view !== 'history' && <Stack pt="md">{commandBar}</Stack>}
        <Tabs.Panel value="week" pt="md">
          {planBody(
            <WeekGrid
              slots={slots}
              onCell={
                canManage && !unconfirmed
                  ? (day, hour, slot) => editSelected(slot, day, hour)
                  : null
              }
            />,
          )}
        </Tabs.Panel>
        <Tabs.Panel value="slots" pt="md">
          {planBody(
            <SlotTable
              slots={slots}
              currency={scope.currency}
              timeZone={selected?.schedule?.timezone || t('not_recorded')}
            />,
          )}
        </Tabs.Panel>
        <Tabs.Panel value="objects" pt="md">
          <ObjectsTable
            plans={planList}
            campaignName={campaignName}
            onView={(plan) => {
              setSelectedId(String(plan.id));
              setView('week');
            }}
          />
        </Tabs.Panel>
        <Tabs.Panel value="history" pt="md">
          <HistoryView campaignName={campaignName} />
        </Tabs.Panel>
      </Tabs>
    );
  };

  return (
    <Stack p="md" gap="md">
      <Group justify="space-between">
        <Title order={3}>{t('dayparting_plan')}</Title>
        <Button
          disabled={!canManage || !isScopeReady}
          onClick={() => openEditor({ plan: null, slots: [], form: DEFAULT_SLOT_FORM })}
        >
          {t('new_plan')}
        </Button>
      </Group>
      <ScopeBar
        showReportingFilters={false}
        onConnect={() => navigation.openInThisTab('/ad-accounts')}
      />
      {!isScopeReady ? (
        <Text size="sm" c="dimmed">
          {t('select_an_ad_account_and_marketplace')}
        </Text>
      ) : (
        <>
          <Alert color="blue" variant="light">
            {t(
              'uses_the_marketplace_time_zone_executes_once_at_the_first_match_in_each_slot_leaving_',
            )}
          </Alert>
          {status && (
            <Text size="sm" role="status">
              {status}
            </Text>
          )}
          {planViews()}
        </>
      )}
      {editor && (
        <PlanEditor
          key={editor.opening}
          plan={editor.plan}
          slots={editor.slots}
          form={editor.form}
          campaigns={campaigns.data ?? []}
          onClose={() => setEditor(null)}
          onFailed={setStatus}
          onSaved={(saved) => {
            setEditor(null);
            if (saved?.id !== undefined && saved.id !== null) setSelectedId(String(saved.id));
            setStatus(t('plan_saved_and_kept_disabled_check_the_time_slots_before_enabling'));
            void invalidate(DAYPARTING_KEY);
          }}
        />
      )}
      {toggling && (
        <StateDialog
          plan={toggling}
          campaignName={campaignName(toggling.campaignId)}
          busy={stateChange.isPending}
          error={stateChange.isError ? status : null}
          failureAttempt={toggleFailures}
          onConfirm={confirmToggle}
          onClose={() => setToggling(null)}
        />
      )}
    </Stack>
  );
}
