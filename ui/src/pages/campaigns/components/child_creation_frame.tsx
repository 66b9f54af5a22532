import { Alert, Button, Group, Stack, Text, TextInput, Title } from '@mantine/core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { requestLabel, type Candidate, type CreationRequest } from '../child_attempts';
import { findCreationCandidates } from '../children_client';
import {
  failureMessage,
  type ChildCreation,
  type ParentOptionsState,
  type RecoveryState,
} from './use_child_creation';

/** The status line of a table's parent options: loading, failed or empty. */
export function ParentStatus({ parents }: { parents: ParentOptionsState }) {
  const { t } = useTranslation('campaign');
  if (parents.status === 'off' || parents.status === 'ready') return null;
  if (parents.status === 'loading') {
    return (
      <Text size="sm" c="dimmed" role="status">
        {t('parents.loading')}
      </Text>
    );
  }
  return (
    <Group gap="sm" role="status">
      <Text size="sm" c={parents.status === 'failed' ? 'red' : 'dimmed'}>
        {parents.status === 'failed' ? t('parents.failed') : t(`parents.empty.${parents.field}`)}
      </Text>
      <Button size="compact-sm" variant="light" onClick={parents.retry}>
        {t('parents.retry')}
      </Button>
    </Group>
  );
}

/** Finds product targets that match a recorded request and hands the chosen id on. */
export function CandidateFinder({
  record,
  onSelect,
  disabled,
}: {
  record: CreationRequest;
  onSelect: (platformId: string) => void;
  disabled: boolean;
}) {
  const { t } = useTranslation('campaign');
  const [candidates, setCandidates] = useState<Candidate[]>([]);
  const [nextOffset, setNextOffset] = useState<number | null>(null);
  const [loaded, setLoaded] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const load = async (offset: number) => {
    if (busy) return;
    setBusy(true);
    setError(null);
    try {
      const page = await findCreationCandidates(record, offset);
      setCandidates((current) => {
        const base = offset === 0 ? [] : current;
        const seen = new Set(base.map((candidate) => candidate.platformId));
        return [...base, ...page.items.filter((candidate) => !seen.has(candidate.platformId))];
      });
      setNextOffset(page.nextOffset);
      setLoaded(true);
    } catch (failure) {
      setError(failureMessage(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Stack gap="xs">
      <Group>
        <Button
          size="compact-sm"
          variant="light"
          loading={busy}
          disabled={disabled}
          onClick={() => void load(0)}
        >
          {t('childRecovery.findCandidates')}
        </Button>
      </Group>
      {loaded && (
        <Text size="sm">
          {candidates.length > 0
            ? t('childRecovery.candidateHint')
            : t('childRecovery.noCandidates')}
        </Text>
      )}
      {candidates.map((candidate) => (
        <Group key={candidate.platformId} gap="xs">
          <Button
            size="compact-sm"
            variant="default"
            disabled={disabled}
            onClick={() => onSelect(candidate.platformId)}
          >
            {t('childRecovery.selectCandidate', { id: candidate.platformId })}
          </Button>
          {candidate.bid !== null && (
            <Text size="sm">{` · ${t('fields.bid')} ${candidate.bid}`}</Text>
          )}
        </Group>
      ))}
      {loaded && nextOffset !== null && (
        <Group>
          <Button
            size="compact-sm"
            variant="subtle"
            loading={busy}
            disabled={disabled}
            onClick={() => void load(nextOffset)}
          >
            {t('childRecovery.moreCandidates')}
          </Button>
        </Group>
      )}
      {error && (
        <Text size="sm" c="red" role="alert">
          {error}
        </Text>
      )}
    </Stack>
  );
}

/** A recorded request whose outcome is open: check it, or bind it to an Amazon entity. */
function UnresolvedRequest({
  recovery,
  record,
  withCandidates,
}: {
  recovery: RecoveryState;
  record: CreationRequest;
  withCandidates: boolean;
}) {
  const { t } = useTranslation('campaign');
  const [platformId, setPlatformId] = useState('');
  return (
    <Alert color="yellow" variant="light" title={t('childRecovery.title')}>
      <Stack gap="xs">
        <Text size="sm">{t('childRecovery.hint')}</Text>
        <Text size="sm" ff="monospace">{`${requestLabel(record)} · ${record.requestKey}`}</Text>
        {withCandidates && (
          <CandidateFinder record={record} onSelect={setPlatformId} disabled={recovery.busy} />
        )}
        <TextInput
          label={t('childRecovery.platformId')}
          inputMode="numeric"
          value={platformId}
          onChange={(event) => setPlatformId(event.currentTarget.value)}
        />
        <Group gap="sm">
          <Button size="compact-sm" loading={recovery.busy} onClick={() => void recovery.check()}>
            {t('childRecovery.check')}
          </Button>
          <Button
            size="compact-sm"
            variant="light"
            disabled={recovery.busy || platformId.trim() === ''}
            onClick={() => void recovery.recover(platformId)}
          >
            {t('childRecovery.recover')}
          </Button>
        </Group>
        {recovery.message && (
          <Text size="sm" c="red" role="alert">
            {recovery.message}
          </Text>
        )}
      </Stack>
    </Alert>
  );
}

/** The recovery region above a child table: the open request, or the service's saved ones. */
export function RecoveryRegion({
  recovery,
  withCandidates = false,
}: {
  recovery: RecoveryState;
  withCandidates?: boolean;
}) {
  const { t } = useTranslation('campaign');
  const { record, attempts } = recovery;
  if (record) {
    return (
      <UnresolvedRequest
        key={record.requestKey}
        recovery={recovery}
        record={record}
        withCandidates={withCandidates}
      />
    );
  }
  const paging = recovery.hasPrevious || recovery.hasNext;
  if (attempts.status === 'failed') {
    return (
      <Group gap="sm" role="status">
        <Text size="sm" c="red">
          {t('childRecovery.listFailed')}
        </Text>
        <Button size="compact-sm" variant="light" onClick={recovery.retry}>
          {t('parents.retry')}
        </Button>
      </Group>
    );
  }
  if (attempts.items.length === 0 && !paging && !recovery.message) return null;
  return (
    <Stack gap="xs" role="region" aria-label={t('childRecovery.saved')}>
      {recovery.message && (
        <Text size="sm" c="red" role="alert">
          {recovery.message}
        </Text>
      )}
      {(attempts.items.length > 0 || paging) && <Title order={6}>{t('childRecovery.saved')}</Title>}
      {attempts.items.map((attempt) => (
        <Group key={attempt.id} gap="sm">
          <Text size="sm">{`${attempt.campaignName ?? ''} · ${requestLabel(attempt.request)}`}</Text>
          <Button size="compact-xs" variant="light" onClick={() => recovery.resume(attempt)}>
            {t('childRecovery.resume')}
          </Button>
        </Group>
      ))}
      {paging && (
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

/** What a child table shows above itself for creation: the parent status and the recovery. */
export function ChildCreationFrame({
  creation,
  withCandidates = false,
}: {
  creation: ChildCreation;
  withCandidates?: boolean;
}) {
  return (
    <Stack gap="xs">
      <ParentStatus parents={creation.parents} />
      <RecoveryRegion recovery={creation.recovery} withCandidates={withCandidates} />
    </Stack>
  );
}
