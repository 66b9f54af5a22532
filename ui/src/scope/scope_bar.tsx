import { Alert, Badge, Button, Group, Select, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { useAdsScope } from './ads_scope_context';
import { asText } from './derive_scope';
import { ScopeDateRange } from './scope_date_range';
import {
  ATTRIBUTION_WINDOWS,
  DEFAULT_ATTRIBUTION_WINDOW,
  type AdAccount,
  type AdProfile,
  type AttributionWindow,
} from './scope_types';

export interface ScopeBarProps {
  /** Opens the accounts page; without it there is no connect button. */
  onConnect?: () => void;
  showConnect?: boolean;
  /** Dates and attribution window. */
  showReportingFilters?: boolean;
  /** Replaces the attribution choice with this value and locks it. */
  fixedAttributionWindow?: AttributionWindow;
  /** Holds the scope still while the page has work the scope must not change under. */
  disabled?: boolean;
}

const joinTexts = (...parts: unknown[]) =>
  parts
    .map(asText)
    .filter((part): part is string => part !== null)
    .join(' · ');

export const accountLabel = (account: AdAccount) =>
  asText(account.accountName) ?? String(account.id);

/** An option of the profile list: country, marketplace and type. */
export const profileOptionLabel = (profile: AdProfile) =>
  joinTexts(profile.countryCode, profile.marketplaceId, profile.type) || String(profile.id);

/** The chosen profile: country and marketplace. */
export const profileChosenLabel = (profile: AdProfile) =>
  joinTexts(profile.countryCode, profile.marketplaceId) || String(profile.id);

type ChipKey = 'status.profileReady' | 'status.accountOnly' | 'status.noAccount';

/** The scope's selection at the top of a page: account, profile, dates, attribution and state. */
export function ScopeBar({
  onConnect,
  showConnect = true,
  showReportingFilters = true,
  fixedAttributionWindow,
  disabled = false,
}: ScopeBarProps) {
  const { t } = useTranslation('scope');
  const {
    scope,
    setScope,
    accounts,
    profiles,
    activeAccount,
    activeProfile,
    scopeError,
    hasAccounts,
    hasProfiles,
  } = useAdsScope();

  const chip: { key: ChipKey; color: string } = activeProfile
    ? { key: 'status.profileReady', color: 'green' }
    : hasAccounts
      ? { key: 'status.accountOnly', color: 'yellow' }
      : { key: 'status.noAccount', color: 'gray' };
  const profileOptions = profiles.map((profile) => ({
    value: String(profile.id),
    label: profileChosenLabel(profile),
  }));
  const fullProfileLabel = new Map(
    profiles.map((profile) => [String(profile.id), profileOptionLabel(profile)]),
  );

  return (
    <Group component="section" gap="sm" wrap="wrap" align="center" data-scope-bar="">
      {scopeError && (
        <Alert color="red" variant="light" py={6} w="100%">
          {scopeError.message}
        </Alert>
      )}
      <Text fw={600} size="sm">
        {t('platform.amazon')}
      </Text>
      <Select
        aria-label={t('aria.account')}
        placeholder={t('placeholder.account')}
        size="xs"
        w={220}
        disabled={disabled || !hasAccounts}
        data={accounts.map((account) => ({
          value: String(account.id),
          label: accountLabel(account),
        }))}
        value={activeAccount ? String(activeAccount.id) : null}
        onChange={(value) => setScope({ adAccountId: value })}
        searchable
        clearable
        // A second click on the chosen account must not drop the scope; the clear button does that.
        allowDeselect={false}
      />
      <Select
        aria-label={t('aria.profile')}
        placeholder={t('placeholder.profile')}
        size="xs"
        w={200}
        disabled={disabled || !activeAccount || !hasProfiles}
        data={profileOptions}
        renderOption={({ option }) => fullProfileLabel.get(option.value) ?? option.label}
        value={activeProfile ? String(activeProfile.id) : null}
        onChange={(value) => setScope({ profileId: value })}
        clearable
        allowDeselect={false}
      />
      {showReportingFilters && (
        <>
          <ScopeDateRange
            range={{ from: scope.from, to: scope.to }}
            timeZone={scope.timezone}
            onChange={(range) => setScope(range)}
          />
          <Select
            aria-label={t('aria.attribution')}
            size="xs"
            w={110}
            data={ATTRIBUTION_WINDOWS.map((window) => ({
              value: window,
              label: t(`attribution.${window}`),
            }))}
            value={fixedAttributionWindow ?? scope.attributionWindow}
            disabled={fixedAttributionWindow !== undefined}
            onChange={(value) =>
              setScope({ attributionWindow: value ?? DEFAULT_ATTRIBUTION_WINDOW })
            }
            allowDeselect={false}
          />
        </>
      )}
      <Text size="sm" c="dimmed">
        {`${scope.currency ?? '—'} · ${scope.timezone ?? '—'}`}
      </Text>
      <Badge color={chip.color} variant="light">
        {t(chip.key)}
      </Badge>
      {showConnect && onConnect && (
        <Button size="xs" variant={hasAccounts ? 'default' : 'filled'} onClick={onConnect}>
          {hasAccounts ? t('actions.manage') : t('actions.connect')}
        </Button>
      )}
    </Group>
  );
}
