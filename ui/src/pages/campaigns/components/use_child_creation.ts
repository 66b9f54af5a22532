import { queryOptions, useQuery, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorText, newRequestKey } from '../../../api';
import { tokenStore } from '../../../auth';
import type { ChoiceOption, FormField } from '../../../components/resource_table';
import { useAdsScope } from '../../../scope';
import { CAMPAIGN_TYPE, type AdTypeCode } from '../ad_types';
import {
  attemptBelongs,
  attemptKey,
  attemptRecord,
  attemptUserId,
  isDefinitive,
  isPlatformId,
  ownerKey,
  REFINED_TARGETS_KEY,
  resourceOfListKey,
  type CreationRequest,
  type ServerAttempt,
} from '../child_attempts';
import {
  createChild,
  fetchAdGroups,
  fetchAudienceAttempts,
  fetchCreationAttempts,
  fetchParentCampaigns,
} from '../children_client';
import { parentOptions, type ParentField } from '../parent_options';

const ATTEMPTS_KEY = 'child-attempts';

/** The message of a failure as the user reads it: the service's own words when it sent some. */
export const failureMessage = errorText;

/** Reloads every cached list whose key holds `part`. */
export function invalidateListsWith(queryClient: QueryClient, part: string): Promise<void> {
  return queryClient.invalidateQueries({
    predicate: (query) =>
      query.queryKey.some((item) => typeof item === 'string' && item.includes(part)),
  });
}

export interface ParentOptionsState {
  field: ParentField | undefined;
  status: 'off' | 'loading' | 'failed' | 'empty' | 'ready';
  options: ChoiceOption[];
  retry: () => void;
  /** Loads the options again; null when they could not be loaded. */
  fresh: () => Promise<ChoiceOption[] | null>;
}

/** The parents a table's create form may choose, of the table's ad type in the scope's account. */
export function useParentOptions(
  code: AdTypeCode,
  field: ParentField | undefined,
): ParentOptionsState {
  const { scope, isScopeReady, scopedQueryKey } = useAdsScope();
  const queryClient = useQueryClient();
  const options = useMemo(
    () =>
      queryOptions({
        queryKey: scopedQueryKey(['child-parents', code, field ?? '']),
        queryFn: async () => {
          if (!field) return [];
          const [campaigns, groups] = await Promise.all([
            fetchParentCampaigns(code, scope.adAccountId),
            field === 'adGroupId' ? fetchAdGroups(code, scope) : Promise.resolve([]),
          ]);
          return parentOptions(field, code, scope.adAccountId, campaigns, groups);
        },
        retry: false,
      }),
    [scopedQueryKey, code, field, scope],
  );
  const query = useQuery({ ...options, enabled: !!field && isScopeReady });
  const status: ParentOptionsState['status'] = !field
    ? 'off'
    : query.isError
      ? 'failed'
      : !query.isSuccess
        ? 'loading'
        : query.data.length === 0
          ? 'empty'
          : 'ready';
  const { refetch } = query;
  return {
    field,
    status,
    options: query.data ?? [],
    retry: useCallback(() => void refetch(), [refetch]),
    fresh: useCallback(
      () => queryClient.fetchQuery({ ...options, staleTime: 0 }).catch(() => null),
      [queryClient, options],
    ),
  };
}

export interface RecoveryState {
  listKey: string;
  record: CreationRequest | null;
  message: string | null;
  busy: boolean;
  /** The service's unresolved attempts that belong to this table (first page onwards). */
  attempts: { status: 'off' | 'loading' | 'failed' | 'ready'; items: ServerAttempt[] };
  hasPrevious: boolean;
  hasNext: boolean;
  previous: () => void;
  next: () => void;
  retry: () => void;
  /** Each resolves true when the request was settled. */
  check: () => Promise<boolean>;
  recover: (platformId: string) => Promise<boolean>;
  resume: (attempt: ServerAttempt) => void;
  /** Creation may be offered: no record here and the service's list has loaded. */
  ready: boolean;
  /** Sends a new creation through the protocol; rejects with what the form shows. */
  submit: (request: Record<string, unknown>) => Promise<unknown>;
}

interface KeyedState {
  key: string;
  record: CreationRequest | null;
  message: string | null;
  cursors: string[];
}

const fresh = (key: string): KeyedState => ({
  key,
  record: attemptRecord(key).read(),
  message: null,
  cursors: [''],
});

/**
 * Recoverable creation of one child table: each request is recorded in the window's session
 * before it leaves and dropped only on success or a definitive failure, so no outcome is lost
 * and nothing is created twice for one request key.
 */
export function useRecoverableCreation(
  code: AdTypeCode,
  listKey: string,
  variant: 'table' | 'audience' = 'table',
): RecoveryState {
  const { t } = useTranslation('campaign');
  // The window's current user owns the records: another user in this window never sees them.
  const tokens = tokenStore.current();
  const { scope, scopedQueryKey } = useAdsScope();
  const queryClient = useQueryClient();
  const owner = ownerKey({
    orgId: tokens?.orgId,
    userId: attemptUserId(tokens?.accessToken),
    adAccountId: scope.adAccountId,
    profileId: scope.profileId,
  });
  // The audience dialog keeps its record under the owner key itself.
  const audience = variant === 'audience';
  const key = audience ? owner : attemptKey(owner, listKey);
  const resource = resourceOfListKey(listKey);
  const [state, setState] = useState<KeyedState>(() => fresh(key));
  // Another account or profile: its own record, no old messages, the first page.
  if (state.key !== key) setState(fresh(key));
  const running = useRef(false);
  const [busy, setBusy] = useState(false);

  // Results update only the view of the key they belong to.
  const update = useCallback((forKey: string, patch: Partial<KeyedState>) => {
    setState((current) => (current.key === forKey ? { ...current, ...patch } : current));
  }, []);

  const cursor = state.cursors[state.cursors.length - 1];
  const account = scope.adAccountId;
  const profile = scope.profileId;
  const attemptsQuery = useQuery({
    queryKey: scopedQueryKey([ATTEMPTS_KEY, audience ? 'audiences' : resource], [cursor]),
    queryFn: () =>
      audience
        ? fetchAudienceAttempts(account ?? '', profile ?? '', cursor)
        : fetchCreationAttempts(resource, account ?? '', profile ?? '', cursor),
    enabled: !state.record && !!account && !!profile,
    retry: false,
  });
  const campaignType = CAMPAIGN_TYPE[code];
  const items = useMemo(
    () =>
      (attemptsQuery.data?.items ?? []).filter((attempt) =>
        audience
          ? attempt.campaignType === campaignType
          : attemptBelongs(listKey, campaignType, attempt),
      ),
    [attemptsQuery.data, listKey, campaignType, audience],
  );

  const reloadAfterSettlement = useCallback(async () => {
    await Promise.all([
      invalidateListsWith(queryClient, ATTEMPTS_KEY),
      invalidateListsWith(
        queryClient,
        audience || listKey === REFINED_TARGETS_KEY ? 'sd-targets' : listKey,
      ),
    ]);
  }, [queryClient, listKey, audience]);

  const settle = useCallback(
    async (extra: Record<string, unknown>) => {
      const record = state.record;
      if (running.current || !record) return false;
      const forKey = key;
      running.current = true;
      setBusy(true);
      update(forKey, { message: null });
      try {
        await createChild(resource, { ...record, ...extra });
        attemptRecord(forKey).remove();
        update(forKey, { record: null, cursors: [''] });
        await reloadAfterSettlement();
        return true;
      } catch (error) {
        if (isDefinitive(error)) {
          attemptRecord(forKey).remove();
          update(forKey, { record: null, cursors: [''] });
        }
        update(forKey, { message: failureMessage(error) });
        return false;
      } finally {
        running.current = false;
        setBusy(false);
      }
    },
    [state.record, key, resource, update, reloadAfterSettlement, setBusy],
  );

  const submit = useCallback(
    async (request: Record<string, unknown>) => {
      if (running.current) throw new Error(t('childRecovery.busy'));
      const forKey = key;
      const store = attemptRecord(forKey);
      if (store.read()) throw new Error(t('childRecovery.hint'));
      const sent: CreationRequest = { ...request, requestKey: newRequestKey() };
      // Recorded before it leaves: a lost answer or a crash still leaves the request to settle.
      store.write(sent);
      running.current = true;
      setBusy(true);
      try {
        const answer = await createChild(resource, sent);
        store.remove();
        return answer;
      } catch (error) {
        if (isDefinitive(error)) store.remove();
        else update(forKey, { record: sent, message: null });
        throw error;
      } finally {
        running.current = false;
        setBusy(false);
      }
    },
    [t, key, resource, update, setBusy],
  );

  const { refetch } = attemptsQuery;
  return {
    listKey,
    record: state.record,
    message: state.message,
    busy,
    attempts: {
      status:
        state.record || !account || !profile
          ? 'off'
          : attemptsQuery.isError
            ? 'failed'
            : attemptsQuery.isSuccess
              ? 'ready'
              : 'loading',
      items,
    },
    hasPrevious: state.cursors.length > 1,
    hasNext: !!attemptsQuery.data?.nextCursor,
    previous: () => update(key, { cursors: state.cursors.slice(0, -1) }),
    next: () => {
      const nextCursor = attemptsQuery.data?.nextCursor;
      if (nextCursor) update(key, { cursors: [...state.cursors, nextCursor] });
    },
    retry: () => {
      update(key, { cursors: [''] });
      void refetch();
    },
    check: () => settle({ checkOnly: true }),
    recover: async (platformId: string) => {
      const id = platformId.trim();
      if (!isPlatformId(id)) {
        update(key, { message: t('childRecovery.invalidId') });
        return false;
      }
      return settle({ reconcilePlatformId: id });
    },
    resume: (attempt) => {
      attemptRecord(key).write(attempt.request);
      update(key, { record: attempt.request, message: null });
    },
    ready: !state.record && attemptsQuery.isSuccess,
    submit,
  };
}

export interface ChildCreation {
  parents: ParentOptionsState;
  recovery: RecoveryState;
  /** The create form may be shown. */
  ready: boolean;
  /** The parent select that replaces the form's parent field. */
  parentField: FormField | undefined;
  /** Checks the chosen parent against fresh options, then creates recoverably. */
  submit: (request: Record<string, unknown>) => Promise<unknown>;
}

/** Parent pickers and recoverable creation of one child table. */
export function useChildCreation(
  code: AdTypeCode,
  listKey: string,
  field: ParentField | undefined,
  variant: 'table' | 'audience' = 'table',
): ChildCreation {
  const { t } = useTranslation('campaign');
  const parents = useParentOptions(code, field);
  const recovery = useRecoverableCreation(code, listKey, variant);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const { fresh: freshParents } = parents;
  const { submit: submitRecoverably } = recovery;
  const submit = useCallback(
    async (request: Record<string, unknown>) => {
      if (field) {
        const options = await freshParents();
        const chosen = String(request[field] ?? '');
        if (!mounted.current || !options || !options.some((option) => option.value === chosen))
          throw new Error(t('parents.stale'));
      }
      return submitRecoverably(request);
    },
    [field, freshParents, t, submitRecoverably],
  );
  const parentField = useMemo<FormField | undefined>(
    () =>
      field
        ? {
            key: field,
            label: t(`parents.${field}`),
            kind: 'select',
            searchable: true,
            required: true,
            full: true,
            options: parents.options,
          }
        : undefined,
    [field, t, parents.options],
  );
  return {
    parents,
    recovery,
    ready: (!field || parents.status === 'ready') && recovery.ready,
    parentField,
    submit,
  };
}
