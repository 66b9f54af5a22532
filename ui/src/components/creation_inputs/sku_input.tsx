import { Collapse, Stack, Textarea, UnstyledButton, Text } from '@mantine/core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { nonBlankLines } from './bulk_lines';
import { CatalogPicker } from './catalog_picker';
import { MAX_SKUS } from './catalog_selection';
import type { CreationSources } from './sources';

export interface SkuInputProps {
  catalogPage: CreationSources['catalogPage'];
  /** The SKU text area, one SKU per line: the picker writes it, the user may edit it. */
  text: string;
  onTextChange: (text: string) => void;
  disabled?: boolean;
}

/** The advertised SKUs: the catalogue picker over a collapsible manual SKU text area. */
export function SkuInput({ catalogPage, text, onTextChange, disabled }: SkuInputProps) {
  const { t } = useTranslation('creation');
  const [manual, setManual] = useState(false);
  return (
    <Stack gap="xs">
      <CatalogPicker
        catalogPage={catalogPage}
        mode="sku"
        max={MAX_SKUS}
        value={nonBlankLines(text)}
        onChange={(skus) => onTextChange(skus.join('\n'))}
        disabled={disabled}
      />
      <UnstyledButton onClick={() => setManual((open) => !open)} aria-expanded={manual}>
        <Text size="sm" c="blue">
          {t('catalog.manual')}
        </Text>
      </UnstyledButton>
      <Collapse expanded={manual}>
        <Textarea
          label={t('skus')}
          description={t('skuHint')}
          value={text}
          onChange={(event) => onTextChange(event.currentTarget.value)}
          disabled={disabled}
          autosize
          minRows={3}
          spellCheck={false}
        />
      </Collapse>
    </Stack>
  );
}
