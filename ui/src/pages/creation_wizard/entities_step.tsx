import { Group, Stack, Text, TextInput } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import {
  AudienceInput,
  BrandCreativeInput,
  DisplayVideoInput,
  KeywordListInput,
  ProductTargetingInput,
  SkuInput,
  nonBlankLines,
  type BrandFormat,
} from '../../components/creation_inputs';
import { useAdsScope, useCreationSources } from '../../scope';
import type { CreationWizard } from './use_creation_wizard';
import { NAME_MAX } from './wizard_model';

/** Step 3: the ad group, its products or brand creative, and its targeting. */
export function EntitiesStep({ wizard }: { wizard: CreationWizard }) {
  const { t } = useTranslation('creation');
  const sources = useCreationSources();
  const { scope } = useAdsScope();
  const { input, edit, editTexts, texts, lists, locked } = wizard;
  const capabilities = wizard.capabilities.data;
  const brands = input.campaignType === 'sponsoredBrands';
  const skus = nonBlankLines(texts.skuText);
  return (
    <Stack gap="md">
      <Group grow align="flex-start">
        <TextInput
          label={t('group')}
          value={input.adGroupName}
          maxLength={NAME_MAX}
          disabled={locked}
          onChange={(event) => {
            const adGroupName = event.currentTarget.value;
            edit((current) => ({ ...current, adGroupName }));
          }}
        />
        <TextInput
          type="number"
          label={t('bid')}
          min={0.01}
          step={0.01}
          value={input.bid}
          disabled={locked}
          onChange={(event) => {
            const bid = event.currentTarget.value;
            edit((current) => ({ ...current, bid }));
          }}
        />
      </Group>
      {input.campaignType === 'sponsoredDisplay' &&
      capabilities?.displayFormats.includes('video') ? (
        <DisplayVideoInput
          value={input.displayVideo}
          disabled={locked}
          onChange={(displayVideo) =>
            edit((current) => {
              const next = { ...current, displayVideo };
              if (!displayVideo) delete next.displayVideo;
              return next;
            })
          }
        />
      ) : null}
      {brands ? (
        <BrandCreativeInput
          sources={sources}
          formats={capabilities?.brandFormats as BrandFormat[] | undefined}
          value={input.brand ?? {}}
          disabled={locked}
          onChange={(brand) => edit((current) => ({ ...current, brand }))}
        />
      ) : (
        <SkuInput
          catalogPage={sources.catalogPage}
          text={texts.skuText}
          disabled={locked}
          onTextChange={(skuText) => editTexts({ skuText })}
        />
      )}
      {input.targeting === 'audiences' ? (
        <AudienceInput
          audiencePage={sources.audiencePage}
          ready={scope.adAccountId !== null && scope.profileId !== null}
          value={input.audiences ?? []}
          disabled={locked}
          onChange={(audiences) => edit((current) => ({ ...current, audiences }))}
        />
      ) : null}
      {input.targeting === 'keywords' ? (
        <KeywordListInput
          text={texts.keywordText}
          parsed={lists.keywords}
          disabled={locked}
          onTextChange={(keywordText) => editTexts({ keywordText })}
          defaultMatch={texts.defaultMatch}
          onDefaultMatchChange={(defaultMatch) => editTexts({ defaultMatch })}
        />
      ) : null}
      {input.targeting === 'products' ? (
        <ProductTargetingInput
          sources={sources}
          campaignType={input.campaignType}
          skus={skus}
          brandAsins={input.brand?.productAsins ?? []}
          asinText={texts.asinText}
          onAsinTextChange={(asinText) => editTexts({ asinText })}
          parsedAsins={lists.asins}
          categories={input.categories ?? []}
          onCategoriesChange={(categories) => edit((current) => ({ ...current, categories }))}
          disabled={locked}
        />
      ) : null}
      {input.targeting === 'auto' ? (
        <Text size="sm" c="dimmed">
          {t('autoHint')}
        </Text>
      ) : null}
    </Stack>
  );
}
