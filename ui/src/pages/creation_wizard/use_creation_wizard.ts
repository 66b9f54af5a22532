import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  CREATION_JOBS_KEY,
  cancelCreationJob,
  confirmCreationJob,
  creationJobKey,
  fetchCreationCapabilities,
  fetchCreationJob,
  isApiError,
  isLockedJob,
  isRunningJob,
  newRequestKey,
  previewCreationJob,
  reconcileCreationStep,
  recoverCreationJob,
  retryCreationJob,
  saveCreationJob,
  submissionText,
  updateCreationDraft,
  type CreationJob,
} from '../../api';
import {
  keywordsToText,
  parseAsinList,
  parseKeywordList,
  useAsinList,
  useKeywordList,
  type KeywordMatchType,
} from '../../components/creation_inputs';
import { todayInZone } from '../../i18n';
import { useAdsScope, usePolling } from '../../scope';
import {
  bulkIssuesBlockSave,
  composeInput,
  defaultInput,
  stepInDoubt,
  type CampaignType,
  type CreationInput,
  type ParsedLists,
} from './wizard_model';

export type WizardJob = CreationJob<CreationInput>;

const JOB_POLL_MS = 2000;

/** The three text areas of the wizard and the default match type of the keyword list. */
export interface WizardTexts {
  skuText: string;
  keywordText: string;
  asinText: string;
  defaultMatch: KeywordMatchType;
}

function textsOf(input: CreationInput): WizardTexts {
  const first = input.keywords?.[0]?.match;
  return {
    skuText: (input.skus ?? []).join('\n'),
    keywordText: keywordsToText(input.keywords ?? []),
    asinText: (input.asins ?? []).join('\n'),
    defaultMatch:
      first === 'PHRASE' || first === 'BROAD' || first === 'EXACT'
        ? (first as KeywordMatchType)
        : 'EXACT',
  };
}

/** The lists parsed at once (not deferred): what a save sends is exactly what is on screen. */
function parseNow(input: CreationInput, texts: WizardTexts): ParsedLists {
  return {
    skuText: texts.skuText,
    keywords: parseKeywordList(texts.keywordText, {
      defaultMatch: texts.defaultMatch,
      defaultBid: input.bid,
      sponsoredBrands: input.campaignType === 'sponsoredBrands',
    }),
    asins: parseAsinList(texts.asinText),
  };
}

const canEdit = (job: WizardJob | null) => job?.status === 'draft' || job?.status === 'ready';

/**
 * One composition of the creation wizard: the input, the job it was saved as, and every job
 * request through one gate (one at a time; the error line; the answer becomes the open job).
 */
export function useCreationWizard(creationType: CampaignType, jobParam: string | null) {
  const { t } = useTranslation('creation');
  const { scope, scopedQueryKey, isScopeReady } = useAdsScope();
  const queryClient = useQueryClient();
  const accountId = scope.adAccountId ?? '';
  const profileId = scope.profileId ?? '';

  const [input, setInput] = useState<CreationInput>(() =>
    defaultInput(creationType, accountId, profileId, todayInZone(scope.timezone)),
  );
  const [texts, setTexts] = useState<WizardTexts>(() => textsOf(input));
  const [step, setStep] = useState(0);
  const [job, setJob] = useState<WizardJob | null>(null);
  const [lastSaved, setLastSaved] = useState<WizardJob | null>(null);
  const [requestKey, setRequestKey] = useState(newRequestKey);
  const [approved, setApproved] = useState(false);
  const [receiptId, setReceiptId] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const [baseline, setBaseline] = useState(() =>
    submissionText(composeInput(input, parseNow(input, texts))),
  );

  const keywords = useKeywordList(texts.keywordText, {
    defaultMatch: texts.defaultMatch,
    defaultBid: input.bid,
    sponsoredBrands: input.campaignType === 'sponsoredBrands',
  });
  const asins = useAsinList(texts.asinText);
  const lists: ParsedLists = useMemo(
    () => ({ skuText: texts.skuText, keywords, asins }),
    [texts.skuText, keywords, asins],
  );
  const composed = useMemo(() => composeInput(input, lists), [input, lists]);
  const locked = isLockedJob(job);
  const dirty = !locked && submissionText(composed) !== baseline;

  const capabilities = useQuery({
    queryKey: scopedQueryKey(['creation', 'capabilities']),
    queryFn: fetchCreationCapabilities,
    retry: false,
    refetchOnWindowFocus: false,
    enabled: isScopeReady,
  });

  // Any change of the composition is a new submission: a new key, no open job, no approval.
  const changed = useCallback(() => {
    setRequestKey(newRequestKey());
    setJob(null);
    setApproved(false);
  }, []);
  const edit = useCallback(
    (change: (current: CreationInput) => CreationInput) => {
      setInput(change);
      changed();
    },
    [changed],
  );
  const editTexts = useCallback(
    (patch: Partial<WizardTexts>) => {
      setTexts((current) => ({ ...current, ...patch }));
      changed();
    },
    [changed],
  );

  const remember = useCallback(
    (answer: WizardJob) => {
      queryClient.setQueryData(scopedQueryKey(creationJobKey(answer.id)), answer);
      void queryClient.invalidateQueries({ queryKey: scopedQueryKey(CREATION_JOBS_KEY) });
    },
    [queryClient, scopedQueryKey],
  );

  const open = useCallback((opened: WizardJob) => {
    const openedTexts = textsOf(opened.input);
    setInput(opened.input);
    setTexts(openedTexts);
    setJob(opened);
    setLastSaved(opened);
    setApproved(false);
    setStep(opened.status === 'draft' ? 0 : 3);
    setBaseline(submissionText(composeInput(opened.input, parseNow(opened.input, openedTexts))));
  }, []);

  // Reopening a job named in the route: only one of this account.
  const reopened = useQuery({
    queryKey: scopedQueryKey(creationJobKey(jobParam ?? '')),
    queryFn: () => fetchCreationJob<CreationInput>(jobParam ?? ''),
    enabled: isScopeReady && jobParam !== null && jobParam !== '',
    retry: false,
    refetchOnWindowFocus: false,
  });
  // Settled once: the answer is opened (or refused) as it arrives, while rendering.
  const [reopenSettled, setReopenSettled] = useState(false);
  if (!reopenSettled && reopened.data) {
    setReopenSettled(true);
    if (reopened.data.accountId !== accountId) setError(t('resumeScopeMismatch'));
    else open(reopened.data);
  }
  const reopenError = !reopenSettled && reopened.error ? reopened.error.message : null;

  // A job the service is executing is reloaded until it settles; an older answer never wins.
  const running = isRunningJob(job);
  const polling = usePolling<WizardJob>({
    intervalMs: JOB_POLL_MS,
    enabled: running,
    isTerminal: (data) => data !== undefined && !isRunningJob(data),
  });
  const polled = useQuery({
    queryKey: scopedQueryKey(creationJobKey(job?.id ?? '')),
    queryFn: () => fetchCreationJob<CreationInput>(job?.id ?? ''),
    enabled: running,
    ...polling,
  });
  const [seenPoll, setSeenPoll] = useState<WizardJob | undefined>(undefined);
  if (polled.data && polled.data !== seenPoll) {
    const answer = polled.data;
    setSeenPoll(answer);
    const newer = (current: WizardJob | null) =>
      current && current.id === answer.id && answer.version >= current.version ? answer : current;
    setJob(newer);
    setLastSaved(newer);
  }

  /** Runs one job request; a second one while it runs is ignored. */
  const run = useCallback(
    async (work: () => Promise<WizardJob>, current?: WizardJob | null) => {
      if (busyRef.current) return;
      busyRef.current = true;
      setBusy(true);
      setError(null);
      try {
        const answer = await work();
        setJob(answer);
        setLastSaved(answer);
        setBaseline(submissionText(composeInput(input, parseNow(input, texts))));
        remember(answer);
      } catch (failure) {
        setError(failure instanceof Error ? failure.message : String(failure));
        // Someone else moved the job on: reload it, so the next request names its new version.
        if (isApiError(failure) && failure.status === 409 && current) {
          try {
            const fresh = await fetchCreationJob<CreationInput>(current.id);
            setLastSaved(fresh);
            setJob((open) => (open && open.id === fresh.id ? fresh : open));
            remember(fresh);
          } catch {
            // The error line already tells the user what failed.
          }
        }
      } finally {
        busyRef.current = false;
        setBusy(false);
      }
    },
    [input, texts, remember],
  );

  const saveNow = useCallback(
    (toSave: CreationInput) =>
      canEdit(lastSaved) && lastSaved
        ? updateCreationDraft(lastSaved, toSave)
        : saveCreationJob(requestKey, toSave),
    [lastSaved, requestKey],
  );

  const saveDraft = useCallback(() => {
    const now = parseNow(input, texts);
    if (bulkIssuesBlockSave(input, now)) {
      setError(t('bulk.fixBeforeSave'));
      return;
    }
    void run(() => saveNow(composeInput(input, now)), lastSaved);
  }, [input, texts, run, saveNow, lastSaved, t]);

  const preview = useCallback(() => {
    if (job) {
      void run(() => previewCreationJob(job), job);
      return;
    }
    const now = parseNow(input, texts);
    if (bulkIssuesBlockSave(input, now)) {
      setError(t('bulk.fixBeforeSave'));
      return;
    }
    void run(async () => {
      const saved = await saveNow(composeInput(input, now));
      setLastSaved(saved);
      return previewCreationJob(saved);
    }, lastSaved);
  }, [job, input, texts, run, saveNow, lastSaved, t]);

  const act = useCallback(
    (request: (open: WizardJob) => Promise<WizardJob>) => {
      if (job) void run(() => request(job), job);
    },
    [job, run],
  );

  const doubtful = job ? stepInDoubt(job.steps) : undefined;

  return {
    input,
    texts,
    lists,
    composed,
    step,
    setStep: (next: number) => {
      if (next < step) setApproved(false);
      setStep(next);
    },
    job,
    locked,
    dirty,
    busy,
    error: error ?? reopenError,
    approved,
    setApproved,
    receiptId,
    setReceiptId,
    capabilities,
    reopening: reopened.isFetching && !reopenSettled,
    edit,
    editTexts,
    saveDraft,
    preview,
    confirm: () => act(confirmCreationJob),
    retry: () => act(retryCreationJob),
    recover: () => act(recoverCreationJob),
    cancel: () => act(cancelCreationJob),
    doubtful,
    reconcile: () => {
      if (doubtful) act((open) => reconcileCreationStep(open, doubtful.key, receiptId));
    },
  };
}

export type CreationWizard = ReturnType<typeof useCreationWizard>;
