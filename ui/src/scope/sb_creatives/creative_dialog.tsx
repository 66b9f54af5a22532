import {
  ActionIcon,
  Button,
  Group,
  Modal,
  Pill,
  SimpleGrid,
  Stack,
  Text,
  Textarea,
  TextInput,
} from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { IconX } from '@tabler/icons-react';
import { useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { errorMessage } from '../../components/resource_table/error_message';
import { CreativePreview } from './creative_preview';
import {
  addAsin,
  addSubpage,
  creativeBody,
  validateCreative,
  type CreativeForm,
} from './creative_rules';
import { createCreative, type CreativeType } from './sb_creatives_client';
import classes from './sb_creatives.module.css';

const ASSET_PLACEHOLDER = 'amzn1.assetlibrary.asset1.xxx';
const STORE_PAGE_PLACEHOLDER = 'https://www.amazon.com/stores/page/EXAMPLE';

/** Titles, field labels and toasts of each type's dialog (keys with their namespace). */
const TEXTS: Record<
  CreativeType,
  { title: string; loading: string; success: string; failure: string; brandName: string }
> = {
  brandVideo: {
    title: 'creative:sb.modal.brandVideoTitle',
    loading: 'creative:sb.toast.createBrandVideoLoading',
    success: 'creative:sb.toast.createSuccess',
    failure: 'creative:sb.toast.createFailed',
    brandName: 'creative:sb.fields.brandName',
  },
  productCollection: {
    title: 'ui:create_product_collection_creative',
    loading: 'ui:creating_product_collection_creative',
    success: 'ui:created_successfully',
    failure: 'ui:creation_failed',
    brandName: 'ui:brand_name',
  },
  storeSpotlight: {
    title: 'ui:create_store_spotlight_creative',
    loading: 'ui:creating_store_spotlight_creative',
    success: 'ui:created_successfully',
    failure: 'ui:creation_failed',
    brandName: 'ui:brand_name',
  },
  video: {
    title: 'ui:create_video_creative',
    loading: 'ui:creating_video_creative',
    success: 'ui:created_successfully',
    failure: 'ui:creation_failed',
    brandName: 'ui:brand_name',
  },
};

export interface CreativeDialogProps {
  type: CreativeType;
  accountId: string | null;
  adId: string;
  /** The form it starts from: empty, or a version's properties. */
  initial: CreativeForm;
  onClose: () => void;
  onCreated: () => void;
}

function AsinEditor({ asins, onChange }: { asins: string[]; onChange: (asins: string[]) => void }) {
  const { t } = useTranslation('creative');
  const [entry, setEntry] = useState('');
  const add = () => {
    const added = addAsin(asins, entry);
    if (!added) return;
    if ('error' in added) {
      notifications.show({ color: 'red', message: t(added.error) });
      return;
    }
    onChange(added.asins);
    setEntry('');
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    add();
  };
  return (
    <Stack gap={6}>
      <Group gap="xs" align="flex-end" wrap="nowrap">
        <TextInput
          label={t('sb.fields.addAsin')}
          placeholder="B0XXXXXXXX"
          value={entry}
          onChange={(event) => setEntry(event.currentTarget.value)}
          onKeyDown={onKeyDown}
          style={{ flex: 1 }}
        />
        <Button variant="default" onClick={add}>
          {t('sb.modal.add')}
        </Button>
      </Group>
      {asins.length > 0 && (
        <Group gap={6}>
          {asins.map((asin) => (
            <Pill
              key={asin}
              withRemoveButton
              removeButtonProps={{ 'aria-label': t('sb.fields.removeAsin', { asin }) }}
              onRemove={() => onChange(asins.filter((other) => other !== asin))}
            >
              {asin}
            </Pill>
          ))}
        </Group>
      )}
    </Stack>
  );
}

function SubpageEditor({
  subpages,
  onChange,
}: {
  subpages: CreativeForm['subpages'];
  onChange: (subpages: CreativeForm['subpages']) => void;
}) {
  const { t } = useTranslation('creative');
  const [title, setTitle] = useState('');
  const [url, setUrl] = useState('');
  const add = () => {
    const added = addSubpage(subpages, title, url);
    if ('error' in added) {
      notifications.show({ color: 'red', message: t(added.error) });
      return;
    }
    onChange(added.subpages);
    setTitle('');
    setUrl('');
  };
  return (
    <Stack gap={6}>
      <TextInput
        label={t('sb.fields.pageTitle')}
        value={title}
        onChange={(event) => setTitle(event.currentTarget.value)}
      />
      <TextInput
        label={t('sb.fields.storePageUrl')}
        placeholder={STORE_PAGE_PLACEHOLDER}
        value={url}
        onChange={(event) => setUrl(event.currentTarget.value)}
      />
      <Button variant="default" onClick={add} style={{ alignSelf: 'flex-start' }}>
        {t('sb.fields.addPage')}
      </Button>
      {subpages.map((page, index) => (
        <Group key={index} gap="xs" wrap="nowrap" justify="space-between">
          <div>
            <Text size="sm" fw={500}>
              {page.pageTitle}
            </Text>
            <Text size="xs" c="dimmed" className={classes.wrap}>
              {page.url}
            </Text>
          </div>
          <ActionIcon
            variant="subtle"
            color="gray"
            aria-label={t('sb.fields.removePage')}
            onClick={() => onChange(subpages.filter((_, other) => other !== index))}
          >
            <IconX size={14} />
          </ActionIcon>
        </Group>
      ))}
    </Stack>
  );
}

/** Creates a new version of one creative type for the chosen ad. */
export function CreativeDialog(props: CreativeDialogProps) {
  const { type, accountId, adId, initial, onClose, onCreated } = props;
  const { t } = useTranslation(['creative', 'ui']);
  const [form, setForm] = useState<CreativeForm>(initial);
  const [sending, setSending] = useState(false);
  const texts = TEXTS[type];
  const set = <K extends keyof CreativeForm>(key: K, value: CreativeForm[K]) =>
    setForm((current) => ({ ...current, [key]: value }));
  const brand = type !== 'video';
  const asinLabel =
    type === 'productCollection'
      ? t('ui:advertised_asins_3')
      : t('creative:sb.fields.promotedAsins');
  const brandVideo = type === 'brandVideo';

  const submit = async () => {
    if (sending) return;
    const refused = validateCreative(type, form, accountId);
    if (refused || !accountId) {
      notifications.show({ color: 'red', message: t(refused ?? 'ui:select_an_ad_account') });
      return;
    }
    setSending(true);
    const id = notifications.show({ loading: true, autoClose: false, message: t(texts.loading) });
    try {
      await createCreative(type, creativeBody(type, form, accountId, adId));
      notifications.update({
        id,
        loading: false,
        autoClose: true,
        color: 'green',
        message: t(texts.success),
      });
      onCreated();
    } catch (error) {
      notifications.update({
        id,
        loading: false,
        autoClose: true,
        color: 'red',
        message: errorMessage(error) || t(texts.failure),
      });
    } finally {
      setSending(false);
    }
  };

  return (
    <Modal opened onClose={onClose} title={t(texts.title)} size="xl">
      <SimpleGrid cols={{ base: 1, sm: 2 }} spacing="lg">
        <Stack gap="sm">
          {brand && (
            <>
              <TextInput
                label={t(texts.brandName)}
                required
                value={form.brandName}
                onChange={(event) => set('brandName', event.currentTarget.value)}
              />
              <TextInput
                label={
                  brandVideo
                    ? t('creative:sb.fields.brandLogoAssetId')
                    : t('ui:brand_logo_asset_id')
                }
                description={brandVideo ? t('creative:sb.fields.brandLogoHint') : undefined}
                placeholder={ASSET_PLACEHOLDER}
                required
                value={form.brandLogoAssetId}
                onChange={(event) => set('brandLogoAssetId', event.currentTarget.value)}
              />
            </>
          )}
          {(type === 'brandVideo' || type === 'video') && (
            <TextInput
              label={brandVideo ? t('creative:sb.fields.videoAssetId') : t('ui:video_asset_id')}
              placeholder={ASSET_PLACEHOLDER}
              required
              value={form.videoAssetId}
              onChange={(event) => set('videoAssetId', event.currentTarget.value)}
            />
          )}
          {type === 'productCollection' && (
            <TextInput
              label={t('ui:custom_image_asset_id_optional')}
              placeholder={ASSET_PLACEHOLDER}
              value={form.customImageAssetId}
              onChange={(event) => set('customImageAssetId', event.currentTarget.value)}
            />
          )}
          {brand && (
            <Textarea
              label={
                brandVideo ? t('creative:sb.fields.headlineText') : t('ui:headline_headlinetext')
              }
              placeholder={
                brandVideo
                  ? t('creative:sb.fields.headlinePlaceholder')
                  : t('ui:up_to_50_characters')
              }
              rows={2}
              value={form.headlineText}
              onChange={(event) => set('headlineText', event.currentTarget.value)}
            />
          )}
          {(type === 'brandVideo' || type === 'productCollection') && (
            <Stack gap={4}>
              <Text size="sm" fw={500}>
                {asinLabel}
              </Text>
              <AsinEditor asins={form.asins} onChange={(asins) => set('asins', asins)} />
            </Stack>
          )}
          {type === 'storeSpotlight' && (
            <Stack gap={4}>
              <Text size="sm" fw={500}>
                {t('ui:store_subpages_3')}
              </Text>
              <SubpageEditor
                subpages={form.subpages}
                onChange={(subpages) => set('subpages', subpages)}
              />
            </Stack>
          )}
        </Stack>
        <CreativePreview type={type} form={form} />
      </SimpleGrid>
      <Group justify="flex-end" mt="lg">
        <Button variant="default" onClick={onClose} disabled={sending}>
          {t('ui:cancel')}
        </Button>
        <Button onClick={() => void submit()} loading={sending}>
          {t('ui:create')}
        </Button>
      </Group>
    </Modal>
  );
}
