import { NativeSelect, Stack, Textarea } from '@mantine/core';
import { useDeferredValue, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { parseAsinList, type AsinListParse } from './asin_list';
import { BulkFeedback } from './bulk_feedback';
import { TARGET_LIMIT, duplicateLines, removeLines } from './bulk_lines';
import {
  KEYWORD_MATCH_TYPES,
  parseKeywordList,
  type KeywordListOptions,
  type KeywordListParse,
  type KeywordMatchType,
} from './keyword_list';

// Parsing follows the text at a lower priority, so typing into a 10,000-line paste stays fluid.

/** The keyword text area parsed; hosts use the same parse to decide whether to save. */
export function useKeywordList(text: string, options: KeywordListOptions): KeywordListParse {
  const deferred = useDeferredValue(text);
  const { defaultMatch, defaultBid, sponsoredBrands } = options;
  return useMemo(
    () => parseKeywordList(deferred, { defaultMatch, defaultBid, sponsoredBrands }),
    [deferred, defaultMatch, defaultBid, sponsoredBrands],
  );
}

export function useAsinList(text: string): AsinListParse {
  const deferred = useDeferredValue(text);
  return useMemo(() => parseAsinList(deferred), [deferred]);
}

interface ListInputProps<P> {
  text: string;
  onTextChange: (text: string) => void;
  parsed: P;
  disabled?: boolean;
}

export interface KeywordListInputProps extends ListInputProps<KeywordListParse> {
  /** With both, the default match type is chosen above the list. */
  defaultMatch?: KeywordMatchType;
  onDefaultMatchChange?: (match: KeywordMatchType) => void;
}

export function KeywordListInput({
  text,
  onTextChange,
  parsed,
  disabled,
  defaultMatch,
  onDefaultMatchChange,
}: KeywordListInputProps) {
  const { t } = useTranslation('creation');
  return (
    <Stack gap="xs">
      {defaultMatch && onDefaultMatchChange ? (
        <NativeSelect
          label={t('match')}
          value={defaultMatch}
          disabled={disabled}
          data={[...KEYWORD_MATCH_TYPES]}
          onChange={(event) => onDefaultMatchChange(event.currentTarget.value as KeywordMatchType)}
        />
      ) : null}
      <Textarea
        label={t('keywords')}
        description={t('bulk.keywordHint')}
        value={text}
        onChange={(event) => onTextChange(event.currentTarget.value)}
        disabled={disabled}
        rows={8}
        spellCheck={false}
        error={parsed.issues.length > 0}
      />
      <BulkFeedback
        count={parsed.entries.length}
        max={TARGET_LIMIT}
        issues={parsed.issues}
        disabled={disabled}
        onDedupe={() => onTextChange(removeLines(text, duplicateLines(parsed.issues)))}
      />
    </Stack>
  );
}

export interface AsinListInputProps extends ListInputProps<AsinListParse> {
  /** Chosen categories share the limit with the ASINs and are counted with them. */
  otherTargets?: number;
}

export function AsinListInput({
  text,
  onTextChange,
  parsed,
  disabled,
  otherTargets = 0,
}: AsinListInputProps) {
  const { t } = useTranslation('creation');
  return (
    <Stack gap="xs">
      <Textarea
        label={t('asins')}
        value={text}
        onChange={(event) => onTextChange(event.currentTarget.value)}
        disabled={disabled}
        rows={8}
        spellCheck={false}
        error={parsed.issues.length > 0}
      />
      <BulkFeedback
        count={parsed.asins.length + otherTargets}
        max={TARGET_LIMIT}
        issues={parsed.issues}
        disabled={disabled}
        onDedupe={() => onTextChange(removeLines(text, duplicateLines(parsed.issues)))}
      />
    </Stack>
  );
}
