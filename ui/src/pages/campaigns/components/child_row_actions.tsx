import { NumberInput, Text, TextInput } from '@mantine/core';
import type { TFunction } from 'i18next';
import { useCallback, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorText } from '../../../api';
import { usePermissions, type PermissionChecker } from '../../../auth';
import { ConfirmDialog } from '../../../components/confirm_dialog';
import type { RowActionContext } from '../../../components/resource_table';
import type { AdTypeCode } from '../ad_types';
import {
  CHILD_RESOURCE,
  childLabel,
  editBody,
  isEnabled,
  rowCapability,
  type ChildKind,
  type ChildRow,
} from '../child_actions';
import { archiveChild, updateChild } from '../children_client';
import classes from './child_row_actions.module.css';

type Action = 'edit' | 'toggle' | 'archive';

export interface ChildRowActionsProps {
  kind: ChildKind;
  code: AdTypeCode;
  negative?: boolean;
  row: ChildRow;
  context: RowActionContext;
  /** The table's translations (`ui` namespace first) and rights, looked up once per table. */
  t: TFunction;
  permissions: PermissionChecker;
}

const text = (value: unknown) => (value === null || value === undefined ? '' : String(value));

/** Edit, pause or enable, and archive of one child row, each behind its confirmation dialog. */
export function ChildRowActions({
  kind,
  code,
  negative = false,
  row,
  context,
  t,
  permissions,
}: ChildRowActionsProps) {
  const capability = rowCapability(kind, code, negative, row, permissions);
  const [action, setAction] = useState<Action | null>(null);
  const [name, setName] = useState('');
  const [bid, setBid] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  if (capability.notice) {
    return (
      <span className={classes.notice}>
        {capability.notice === 'sbAds'
          ? t('manage_sponsored_brands_ads_through_creative_management')
          : t('editing_this_negative_target_type_is_not_currently_supported')}
      </span>
    );
  }

  const enabled = isEnabled(row.state);
  const open = (next: Action) => {
    setName(text(row.name));
    setBid(text(kind === 'group' ? row.defaultBid : row.bid));
    setError(null);
    setAction(next);
  };

  const run = async () => {
    if (busy || !action) return;
    const resource = CHILD_RESOURCE[kind];
    let send: () => Promise<unknown>;
    if (action === 'archive') {
      send = () => archiveChild(resource, row.id);
    } else if (action === 'toggle') {
      send = () => updateChild(resource, row.id, { state: enabled ? 'paused' : 'enabled' });
    } else {
      const edit = editBody(
        kind,
        { name, bid },
        {
          name: capability.editName,
          bid: capability.editBid,
        },
      );
      if (!edit.ok) {
        setError(t(edit.error));
        return;
      }
      send = () => updateChild(resource, row.id, edit.body);
    }
    setBusy(true);
    setError(null);
    try {
      await send();
      await context.invalidate();
      setAction(null);
    } catch (failure) {
      const message = errorText(failure);
      setError(message || t('action_failed_refresh_and_check_the_result_before_trying_again'));
    } finally {
      setBusy(false);
    }
  };

  const title =
    action === 'edit'
      ? t('edit_object')
      : action === 'archive'
        ? t('confirm_archive')
        : enabled
          ? t('confirm_pause')
          : t('confirm_enable');

  return (
    <>
      {/* Plain buttons: every row of a long list has up to three. */}
      <span className={classes.group}>
        {(capability.editName || capability.editBid) && (
          <button type="button" className={classes.button} onClick={() => open('edit')}>
            {t('edit')}
          </button>
        )}
        {capability.toggle && (
          <button type="button" className={classes.button} onClick={() => open('toggle')}>
            {enabled ? t('pause') : t('enable')}
          </button>
        )}
        {capability.archive && (
          <button
            type="button"
            className={classes.button}
            data-danger=""
            onClick={() => open('archive')}
          >
            {t('archive')}
          </button>
        )}
      </span>
      {action !== null && (
        <ConfirmDialog
          opened
          title={title}
          confirmLabel={t('confirm')}
          cancelLabel={t('cancel')}
          danger={action === 'archive'}
          busy={busy}
          error={error}
          onConfirm={() => void run()}
          onClose={() => setAction(null)}
        >
          <Text fw={500}>{childLabel(row)}</Text>
          {action === 'edit' && capability.editName && (
            <TextInput
              label={t('ad_group_name')}
              value={name}
              disabled={busy}
              onChange={(event) => setName(event.currentTarget.value)}
            />
          )}
          {action === 'edit' && capability.editBid && (
            <NumberInput
              label={kind === 'group' ? t('default_bid') : t('bid')}
              value={bid}
              disabled={busy}
              decimalScale={2}
              onChange={(value) => setBid(String(value))}
            />
          )}
          {action === 'archive' && (
            <Text size="sm">
              {t('archived_objects_cannot_be_enabled_again_archive_this_object')}
            </Text>
          )}
          {action === 'toggle' && (
            <Text size="sm">
              {enabled
                ? t('this_object_will_stop_serving_after_pausing')
                : t('eligible_ads_can_resume_delivery_after_enabling')}
            </Text>
          )}
        </ConfirmDialog>
      )}
    </>
  );
}

/** The `rowActions` of a child table: its texts and rights are looked up here, once per table. */
export function useChildRowActions(kind: ChildKind, code: AdTypeCode, negative = false) {
  const { t } = useTranslation(['ui', 'common']);
  const permissions = usePermissions();
  return useCallback(
    (row: ChildRow, context: RowActionContext) => (
      <ChildRowActions
        kind={kind}
        code={code}
        negative={negative}
        row={row}
        context={context}
        t={t}
        permissions={permissions}
      />
    ),
    [kind, code, negative, t, permissions],
  );
}
