import { Alert, Button, Group, Modal, NativeSelect, Progress, Stack, Text } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorText, fetchBrands, putFile, type Transfer, type TransferFunction } from '../../api';
import { LoadFailed } from '../../components/load_failed';
import { useAdsScope } from '../../scope';
import {
  fetchAsset,
  fetchUploadAddress,
  registerAsset,
  type RegisteredAsset,
} from './creatives_client';
import {
  ACCEPTED_TYPES,
  fileLine,
  IMAGE_USAGES,
  isVideoFile,
  runUpload,
  uploadCheck,
  UploadStopped,
  versionStatus,
  type ImageUsage,
  type UploadStage,
  type UploadText,
} from './upload_flow';

const USAGE_LABELS: Record<ImageUsage, string> = {
  PRODUCT_IMAGE: 'upload.product',
  LOGO: 'upload.logo',
  LIFESTYLE_IMAGE: 'upload.lifestyle',
  OTHER_IMAGE: 'upload.other',
};

const STAGE_TEXTS: Record<UploadStage, string> = {
  request: 'creative:upload.request',
  transfer: 'creative:upload.transfer',
  register: 'creative:upload.register',
};

interface StatusLine {
  text: UploadText | string;
  failed: boolean;
}

interface Result extends RegisteredAsset {
  status: string | null;
  failedChecks: string[];
}

export interface UploadDialogProps {
  opened: boolean;
  onClose: () => void;
  /** How the file travels; the pre-signed PUT unless a test hands in another. */
  transfer?: TransferFunction;
}

/** Uploads one image or video into Amazon's asset library for a brand of the profile. */
export function UploadDialog({ opened, onClose, transfer = putFile }: UploadDialogProps) {
  const { t } = useTranslation(['creative', 'ui']);
  const { scope, scopedQueryKey } = useAdsScope();
  const accountId = scope.adAccountId;
  const profileId = scope.profileId;

  const brands = useQuery({
    queryKey: scopedQueryKey('upload-brands'),
    queryFn: () => fetchBrands(accountId, profileId ?? ''),
    enabled: opened && accountId !== null && profileId !== null,
  });

  const [brand, setBrand] = useState('');
  const [usage, setUsage] = useState<ImageUsage>('PRODUCT_IMAGE');
  const [file, setFile] = useState<File | null>(null);
  const [progress, setProgress] = useState<number | null>(null);
  const [status, setStatus] = useState<StatusLine | null>(null);
  const [result, setResult] = useState<Result | null>(null);
  const [running, setRunning] = useState(false);
  const [refreshing, setRefreshing] = useState(false);
  const [transferring, setTransferring] = useState(false);

  // Another account or profile is another set of brands: the dialog starts over.
  const chosenScope = `${accountId ?? ''}|${profileId ?? ''}`;
  const [shownScope, setShownScope] = useState(chosenScope);
  if (shownScope !== chosenScope) {
    setShownScope(chosenScope);
    setBrand('');
    setUsage('PRODUCT_IMAGE');
    setFile(null);
    setProgress(null);
    setStatus(null);
    setResult(null);
    setRunning(false);
    setTransferring(false);
  }

  // The brand belongs to the profile, so a new profile stops an upload just as a new account does.
  const currentScope = useRef(chosenScope);
  const activeTransfer = useRef<Transfer | null>(null);
  const run = useRef(0);
  useEffect(() => {
    currentScope.current = chosenScope;
  }, [chosenScope]);
  // A transfer never outlives the account it started for, nor the dialog.
  useEffect(
    () => () => {
      activeTransfer.current?.abort();
      activeTransfer.current = null;
    },
    [chosenScope],
  );

  const say = (text: UploadText | string, failed = false) => setStatus({ text, failed });

  const upload = async () => {
    const refused = uploadCheck(accountId, brand, file);
    if (refused !== null || !accountId || !file) {
      say({ key: refused ?? 'creative:upload.required' }, true);
      return;
    }
    const startedFor = accountId;
    const startedIn = chosenScope;
    const mine = (run.current += 1);
    const stillMine = () => run.current === mine;
    setRunning(true);
    setResult(null);
    setProgress(null);
    try {
      const registered = await runUpload(
        { accountId: startedFor, brandEntityId: brand, usage, file },
        { requestAddress: fetchUploadAddress, transfer, register: registerAsset },
        {
          stillCurrent: () => currentScope.current === startedIn,
          onStage: (stage) => {
            if (stillMine()) say({ key: STAGE_TEXTS[stage] });
          },
          onProgress: (percent) => {
            if (stillMine()) setProgress(percent);
          },
          onTransfer: (current) => {
            // A later upload owns the slot once it started; an older one must not empty it.
            if (!stillMine()) return;
            activeTransfer.current = current;
            setTransferring(current !== null);
          },
        },
      );
      if (!stillMine()) return;
      setResult({ ...registered, status: 'PROCESSING', failedChecks: [] });
      say({ key: 'creative:upload.registered' });
    } catch (error) {
      if (!stillMine()) return;
      say(error instanceof UploadStopped ? error.text : errorText(error), true);
    } finally {
      if (stillMine()) setRunning(false);
    }
  };

  const refresh = async () => {
    if (!result || !accountId) return;
    const askedFor = accountId;
    const askedIn = chosenScope;
    setRefreshing(true);
    try {
      const asset = await fetchAsset(askedFor, result.assetId);
      if (currentScope.current !== askedIn) return;
      const check = versionStatus(asset, result.versionId, result.failedChecks);
      setResult({ ...result, status: check.status, failedChecks: check.failedChecks });
    } catch (error) {
      if (currentScope.current === askedIn) say(errorText(error), true);
    } finally {
      setRefreshing(false);
    }
  };

  // A closed dialog leaves no transfer running behind it.
  const close = () => {
    activeTransfer.current?.abort();
    onClose();
  };

  const statusText =
    status === null
      ? null
      : typeof status.text === 'string'
        ? status.text
        : t(status.text.key, status.text.values);
  const video = file !== null && isVideoFile(file);
  const brandList = brands.data ?? [];

  return (
    <Modal
      opened={opened}
      onClose={close}
      title={t('ui:upload_asset')}
      centered
      size="lg"
      closeButtonProps={{ 'aria-label': t('ui:close') }}
    >
      <Stack gap="sm">
        <Text size="sm" c="dimmed">
          {t('upload.hint')}
        </Text>
        {brands.isError ? (
          <LoadFailed
            message={t('upload.brandError')}
            retryLabel={t('upload.retry')}
            onRetry={() => void brands.refetch()}
          />
        ) : (
          <NativeSelect
            label={t('upload.brand')}
            value={brand}
            disabled={running}
            data={[
              { value: '', label: '' },
              ...brandList.map((entry) => ({
                value: entry.brandEntityId,
                label: entry.brandName || entry.name || entry.brandEntityId,
              })),
            ]}
            onChange={(event) => setBrand(event.currentTarget.value)}
          />
        )}
        {!video && (
          <NativeSelect
            label={t('upload.usage')}
            value={usage}
            disabled={running}
            data={IMAGE_USAGES.map((value) => ({ value, label: t(USAGE_LABELS[value]) }))}
            onChange={(event) => setUsage(event.currentTarget.value as ImageUsage)}
          />
        )}
        <input
          type="file"
          aria-label={t('upload.choose')}
          accept={ACCEPTED_TYPES.join(',')}
          disabled={running}
          onChange={(event) => {
            setFile(event.currentTarget.files?.[0] ?? null);
            setStatus(null);
          }}
        />
        {file && <Text size="sm">{fileLine(file)}</Text>}
        {progress !== null && (
          <Group gap="xs" wrap="nowrap">
            <Progress value={progress} aria-label={t('upload.progress')} style={{ flex: 1 }} />
            <Text size="sm">{`${progress}%`}</Text>
            {transferring && (
              <Button size="xs" variant="default" onClick={() => activeTransfer.current?.abort()}>
                {t('upload.cancel')}
              </Button>
            )}
          </Group>
        )}
        {statusText !== null &&
          (status?.failed ? (
            <Alert color="red" variant="light" role="alert">
              {statusText}
            </Alert>
          ) : (
            <Text size="sm" role="status">
              {statusText}
            </Text>
          ))}
        {result && (
          <Stack gap={4} aria-live="polite">
            <Text size="sm">{`${t('upload.assetId')}${result.assetId}`}</Text>
            <Text size="sm">{`${t('upload.version')}${result.versionId ?? t('upload.pending')}`}</Text>
            <Text size="sm">{`${t('upload.status')}${result.status ?? t('upload.unknown')}`}</Text>
            {result.failedChecks.length > 0 && (
              <Text size="sm" c="red">
                {`${t('upload.checks')}${result.failedChecks.join('、')}`}
              </Text>
            )}
            <Group>
              <Button size="xs" variant="light" loading={refreshing} onClick={() => void refresh()}>
                {t('upload.refresh')}
              </Button>
            </Group>
          </Stack>
        )}
        <Group justify="flex-end">
          <Button variant="default" onClick={close}>
            {t('ui:close')}
          </Button>
          <Button
            loading={running}
            disabled={!accountId || !file || brand === ''}
            onClick={() => void upload()}
          >
            {t('upload.transfer')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
