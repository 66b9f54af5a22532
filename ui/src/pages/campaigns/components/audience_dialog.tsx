import {
  Alert,
  Button,
  Group,
  Modal,
  NumberInput,
  Select,
  Stack,
  Text,
  TextInput,
  Title,
} from '@mantine/core';
import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  AudienceInput,
  audiencesValid,
  type AudienceEntry,
} from '../../../components/creation_inputs';
import { CAMPAIGN_TYPE } from '../ad_types';
import { isPlatformId, type CreationRequest } from '../child_attempts';
import { useCreationSources } from '../../../scope';
import { CandidateFinder, ParentStatus } from './child_creation_frame';
import {
  failureMessage,
  invalidateListsWith,
  useChildCreation,
  type RecoveryState,
} from './use_child_creation';

const AUDIENCE_KEY = 'sd-audience-targets';

/** The service's unfinished audience creations of the user, each resumable. */
function SavedAudienceAttempts({ recovery }: { recovery: RecoveryState }) {
  const { t, i18n } = useTranslation('campaign');
  const { attempts } = recovery;
  return (
    <Stack gap={4} role="region" aria-label={t('audienceChild.savedTitle')}>
      <Group justify="space-between">
        <Title order={6}>{t('audienceChild.savedTitle')}</Title>
        <Button size="compact-xs" variant="subtle" onClick={recovery.retry}>
          {t('parents.retry')}
        </Button>
      </Group>
      {attempts.status === 'loading' && <Text size="sm">{t('parents.loading')}</Text>}
      {attempts.status === 'failed' && (
        <Text size="sm" c="red">
          {t('audienceChild.savedFailed')}
        </Text>
      )}
      {attempts.status === 'ready' && attempts.items.length === 0 && (
        <Text size="sm" c="dimmed">
          {t('audienceChild.savedEmpty')}
        </Text>
      )}
      {attempts.items.map((attempt) => (
        <Group key={attempt.id} justify="space-between" wrap="nowrap">
          <Stack gap={0}>
            <Text size="sm">{`${attempt.campaignName ?? ''} · ${attempt.groupName ?? ''}`}</Text>
            <Text size="xs" c="dimmed">
              {`${t('audienceChild.savedUnknown')} · ${
                attempt.createdAt ? new Date(attempt.createdAt).toLocaleString(i18n.language) : ''
              }`}
            </Text>
          </Stack>
          <Button size="compact-xs" variant="light" onClick={() => recovery.resume(attempt)}>
            {t('audienceChild.resume')}
          </Button>
        </Group>
      ))}
      {(recovery.hasPrevious || recovery.hasNext) && (
        <Group gap="xs">
          <Button
            size="compact-xs"
            variant="default"
            disabled={!recovery.hasPrevious}
            onClick={recovery.previous}
          >
            {t('audienceChild.previous')}
          </Button>
          <Button
            size="compact-xs"
            variant="default"
            disabled={!recovery.hasNext}
            onClick={recovery.next}
          >
            {t('audienceChild.next')}
          </Button>
        </Group>
      )}
    </Stack>
  );
}

const recordAudience = (record: CreationRequest | null): AudienceEntry[] =>
  record && record.audience && typeof record.audience === 'object'
    ? [record.audience as AudienceEntry]
    : [];

/** The body of the audience dialog, mounted while it is open. */
function AudienceForm({ onDone, onBusy }: { onDone: () => void; onBusy: (busy: boolean) => void }) {
  const { t } = useTranslation('campaign');
  const sources = useCreationSources();
  const queryClient = useQueryClient();
  const creation = useChildCreation('sd', AUDIENCE_KEY, 'adGroupId', 'audience');
  const { parents, recovery } = creation;
  const record = recovery.record;
  const [group, setGroup] = useState<string | null>(null);
  const [bid, setBid] = useState('');
  const [audiences, setAudiences] = useState<AudienceEntry[]>([]);
  const [platformId, setPlatformId] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  // A recorded request is shown as it was sent, and cannot be changed.
  const shownGroup = record ? String(record.adGroupId ?? '') : group;
  const shownBid = record ? String(record.bid ?? '') : bid;
  const shownAudiences = record ? recordAudience(record) : audiences;
  const locked = !!record || busy || recovery.busy;
  const canRun =
    !!shownGroup &&
    shownAudiences.length === 1 &&
    parents.status === 'ready' &&
    (!!record || recovery.ready) &&
    !busy &&
    !recovery.busy;

  const run = async (action: () => Promise<boolean>) => {
    setBusy(true);
    onBusy(true);
    setError(null);
    let done = false;
    try {
      done = await action();
    } catch (failure) {
      setError(failureMessage(failure) || t('audienceChild.failed'));
    } finally {
      setBusy(false);
      onBusy(false);
    }
    if (done) onDone();
  };

  const primary = () =>
    run(async () => {
      if (record) return recovery.check();
      if (!group || audiences.length !== 1 || !audiencesValid(audiences)) {
        setError(t('audienceChild.invalidSelection'));
        return false;
      }
      const value = bid.trim() === '' ? NaN : Number(bid);
      if (!Number.isFinite(value) || value <= 0) {
        setError(t('audienceChild.invalidBid'));
        return false;
      }
      await creation.submit({
        adGroupId: group,
        bid: value,
        audience: audiences[0],
        isNegative: false,
        campaignType: CAMPAIGN_TYPE.sd,
      });
      await invalidateListsWith(queryClient, 'sd-targets');
      return true;
    });

  const reconcile = () =>
    run(async () => {
      if (!isPlatformId(platformId.trim())) {
        setError(t('audienceChild.platformIdInvalid'));
        return false;
      }
      return recovery.recover(platformId);
    });

  return (
    <Stack gap="sm">
      {!record && <SavedAudienceAttempts recovery={recovery} />}
      <Text size="sm">{t('audienceChild.hint')}</Text>
      <ParentStatus parents={parents} />
      <Select
        label={t('parents.adGroupId')}
        data={parents.options}
        value={shownGroup}
        onChange={setGroup}
        searchable
        disabled={locked || parents.status !== 'ready'}
      />
      <NumberInput
        label={t('fields.bid')}
        value={shownBid}
        disabled={locked}
        decimalScale={2}
        onChange={(value) => setBid(String(value))}
      />
      <AudienceInput
        audiencePage={sources.audiencePage}
        ready
        value={shownAudiences}
        onChange={setAudiences}
        max={1}
        disabled={locked}
      />
      {record && (
        <Alert color="yellow" variant="light" title={t('childRecovery.title')}>
          <Stack gap="xs">
            <Text size="sm">{t('audienceChild.recoveryHint')}</Text>
            <Text size="sm" ff="monospace">
              {record.requestKey}
            </Text>
            <CandidateFinder
              record={record}
              onSelect={setPlatformId}
              disabled={busy || recovery.busy}
            />
            <TextInput
              label={t('audienceChild.platformId')}
              inputMode="numeric"
              value={platformId}
              onChange={(event) => setPlatformId(event.currentTarget.value)}
            />
            <Group>
              <Button
                size="compact-sm"
                variant="light"
                disabled={busy || recovery.busy || platformId.trim() === ''}
                onClick={() => void reconcile()}
              >
                {t('audienceChild.reconcile')}
              </Button>
            </Group>
          </Stack>
        </Alert>
      )}
      {(error || recovery.message) && (
        <Alert color="red" variant="light" role="alert">
          {error ?? recovery.message}
        </Alert>
      )}
      <Group justify="flex-end">
        <Button variant="default" disabled={busy || recovery.busy} onClick={onDone}>
          {t('audienceChild.cancel')}
        </Button>
        <Button disabled={!canRun} loading={busy} onClick={() => void primary()}>
          {record ? t('audienceChild.checkResult') : t('audienceChild.confirm')}
        </Button>
      </Group>
    </Stack>
  );
}

/** "Create audience target" above the Sponsored Display product-target table, with its dialog. */
export function AudienceTargetButton() {
  const { t } = useTranslation('campaign');
  const [opened, setOpened] = useState(false);
  const [busy, setBusy] = useState(false);
  return (
    <>
      <Button size="xs" variant="light" onClick={() => setOpened(true)}>
        {t('audienceChild.open')}
      </Button>
      <Modal
        opened={opened}
        onClose={() => {
          if (!busy) setOpened(false);
        }}
        title={t('audienceChild.open')}
        closeOnClickOutside={!busy}
        closeOnEscape={!busy}
        withCloseButton={!busy}
        size="xl"
      >
        {opened && (
          <AudienceForm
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
