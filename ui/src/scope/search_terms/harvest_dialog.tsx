import {
  Alert,
  Button,
  Checkbox,
  Group,
  Modal,
  Select,
  Stack,
  Text,
  TextInput,
} from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { useAdsScope } from '../ads_scope_context';
import {
  destinationCampaigns,
  harvestTerms,
  isHarvestReady,
  type HarvestChoice,
  type HarvestMatch,
  type HarvestMode,
  type TargetLevel,
} from './harvest_rules';
import {
  fetchDestinationGroups,
  type SearchCampaign,
  type SearchTermRow,
} from './search_terms_client';

export interface HarvestDialogState extends HarvestChoice {
  rows: SearchTermRow[];
  ticked: boolean;
  submitting: boolean;
  /** Status text per term, once submitted. */
  results: Record<string, string> | null;
}

export interface HarvestDialogProps {
  state: HarvestDialogState;
  campaigns: readonly SearchCampaign[];
  onChange: (patch: Partial<HarvestDialogState>) => void;
  onSubmit: () => void;
  onClose: () => void;
}

/** Where the selected terms go, what will be sent, and the result of each once sent. */
export function HarvestDialog({
  state,
  campaigns,
  onChange,
  onSubmit,
  onClose,
}: HarvestDialogProps) {
  const { t } = useTranslation('ui');
  const { scope, scopedQueryKey } = useAdsScope();
  const negative = state.mode === 'negative';
  const destinations = destinationCampaigns(campaigns, state.mode);
  const campaignLevel = negative && state.level === 'campaign';
  const groups = useQuery({
    queryKey: scopedQueryKey(['search-destination-groups', state.campaignId ?? '']),
    queryFn: () => fetchDestinationGroups(scope.adAccountId, state.campaignId ?? ''),
    enabled: state.campaignId !== null && !campaignLevel,
  });
  const groupIds = groups.data ? groups.data.map((group) => group.id) : null;
  const ready = isHarvestReady(state, destinations, groupIds);
  const locked = state.submitting || state.results !== null;
  const terms = harvestTerms(state.rows);
  // Every field change asks for the check again.
  const change = (patch: Partial<HarvestDialogState>) => onChange({ ...patch, ticked: false });
  const destination = campaigns.find((campaign) => campaign.id === state.campaignId);
  const matchOptions: HarvestMatch[] = negative
    ? ['exact', 'phrase']
    : ['exact', 'phrase', 'broad'];
  const matchLabel = (match: HarvestMatch) => t(`match_${match}`);

  return (
    <Modal
      opened
      onClose={onClose}
      closeOnClickOutside={!state.submitting}
      closeOnEscape={!state.submitting}
      withCloseButton={!state.submitting}
      size="lg"
      title={`${t(negative ? 'add_as_negative' : 'add_as_target')}${t('destination_and_preview')}`}
    >
      <Stack gap="sm">
        <Select
          label={t('destination_campaign')}
          data={destinations.map((c) => ({ value: c.id, label: c.campaignName || c.id }))}
          value={state.campaignId}
          onChange={(value) => change({ campaignId: value, adGroupId: null })}
          disabled={locked}
          searchable
        />
        <Select
          label={t('target_level')}
          data={[
            { value: 'adgroup', label: t('ad_group') },
            ...(negative ? [{ value: 'campaign', label: t('entire_campaign') }] : []),
          ]}
          value={state.level}
          onChange={(value) => change({ level: (value as TargetLevel | null) ?? 'adgroup' })}
          allowDeselect={false}
          disabled={locked}
        />
        {!campaignLevel &&
          (groups.isError ? (
            <Alert color="red" role="alert">
              <Button variant="subtle" size="compact-sm" onClick={() => void groups.refetch()}>
                {t('could_not_load_destination_ad_groups_retry')}
              </Button>
            </Alert>
          ) : (
            <Select
              label={t('destination_ad_group')}
              data={(groups.data ?? []).map((g) => ({ value: g.id, label: g.name || g.id }))}
              value={state.adGroupId}
              onChange={(value) => change({ adGroupId: value })}
              disabled={locked || state.campaignId === null}
            />
          ))}
        <Select
          label={t('match_type')}
          data={matchOptions.map((match) => ({ value: match, label: matchLabel(match) }))}
          value={state.match}
          onChange={(value) => change({ match: (value as HarvestMatch | null) ?? 'exact' })}
          allowDeselect={false}
          disabled={locked}
        />
        {!negative && (
          <TextInput
            label={t('custom_bid', { currency: scope.currency || '—' })}
            value={state.bid}
            onChange={(event) => change({ bid: event.currentTarget.value })}
            disabled={locked}
          />
        )}
        {campaignLevel && (
          <Alert color="yellow">
            {t('negatives_will_apply_to_the_entire_destination_campaign')}
          </Alert>
        )}
        <Text size="sm">
          {terms.length}
          {t('terms_1_destination_1_match_type')}
          {terms.length}
          {t(
            'actions_duplicate_terms_in_this_selection_have_been_removed_the_server_checks_for_exi',
          )}
        </Text>
        <Stack gap={2} data-testid="harvest-preview">
          {terms.map((term) => (
            <Text key={term} size="sm">
              {term}
              {' — '}
              {state.results?.[term] ??
                [
                  destination
                    ? destination.campaignName || destination.id
                    : t('no_destination_campaign_selected'),
                  campaignLevel
                    ? t('entire_campaign')
                    : (state.adGroupId ?? t('no_ad_group_selected')),
                  matchLabel(state.match),
                ].join(' / ')}
            </Text>
          ))}
        </Stack>
        <Checkbox
          label={t('i_have_checked_the_account_destination_match_type_and_all_actions_above')}
          checked={state.ticked}
          disabled={!ready || locked}
          onChange={(event) => onChange({ ticked: event.currentTarget.checked })}
        />
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose} disabled={state.submitting}>
            {t('close')}
          </Button>
          <Button
            onClick={onSubmit}
            disabled={!ready || !state.ticked || state.results !== null}
            loading={state.submitting}
          >
            {t('confirm_submission')}
            {terms.length}
            {t('items')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}

export const initialDialog = (
  mode: HarvestMode,
  rows: SearchTermRow[],
  defaults: { campaignId: string | null; adGroupId: string | null },
  bid: string,
): HarvestDialogState => ({
  mode,
  rows,
  campaignId: defaults.campaignId,
  adGroupId: defaults.adGroupId,
  level: 'adgroup',
  match: 'exact',
  bid,
  ticked: false,
  submitting: false,
  results: null,
});
