import { Avatar, Menu, Tooltip, UnstyledButton } from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { IconLogout, IconPhoto } from '@tabler/icons-react';
import { useTranslation } from 'react-i18next';
import type { AvatarMenuEntry, ShellIdentity, ShellUser } from './shell_config';

export const FALLBACK_USER_NAME = '用户';

function emailName(email: string | undefined): string {
  return email ? (email.split('@')[0] ?? '') : '';
}

/** The name the avatar button shows, first non-empty of the identity, the user and the e-mail. */
export function avatarDisplayName(me: ShellIdentity | null, user: ShellUser | null): string {
  const candidates = [me?.displayName, user?.username, emailName(me?.email ?? user?.email)];
  return candidates.find((value) => value && value.trim() !== '') ?? FALLBACK_USER_NAME;
}

export function AvatarMenu({
  name,
  avatarUrl,
  entries,
  onChangeAvatar,
  logout,
}: {
  name: string;
  avatarUrl?: string;
  entries: AvatarMenuEntry[];
  onChangeAvatar?: () => void;
  logout: () => Promise<boolean>;
}) {
  const { t } = useTranslation('nav');

  const signOut = async () => {
    const failed = t('logoutFailed', { defaultValue: '退出失败，请重试' });
    try {
      if (!(await logout())) notifications.show({ color: 'red', message: failed });
    } catch (error) {
      const text = error instanceof Error ? error.message : String(error);
      notifications.show({ color: 'red', message: `${failed}: ${text}` });
    }
  };

  return (
    <Menu position="right-end" withinPortal>
      <Menu.Target>
        <Tooltip label={name} position="right">
          <UnstyledButton className="tavrin-avatar-button" aria-label={name}>
            <Avatar src={avatarUrl} radius="xl" size={34} color="red" alt="">
              {name.slice(0, 1).toUpperCase()}
            </Avatar>
          </UnstyledButton>
        </Tooltip>
      </Menu.Target>
      <Menu.Dropdown aria-label="用户菜单">
        <Menu.Item leftSection={<IconPhoto size={14} />} onClick={onChangeAvatar}>
          {t('avatar.change', { defaultValue: '更换头像' })}
        </Menu.Item>
        {entries.map((entry) => (
          <Menu.Item key={entry.key} onClick={entry.onSelect}>
            {entry.label}
          </Menu.Item>
        ))}
        <Menu.Divider />
        <Menu.Item
          color="red"
          leftSection={<IconLogout size={14} />}
          onClick={() => void signOut()}
        >
          {t('logout', { defaultValue: '退出登录' })}
        </Menu.Item>
      </Menu.Dropdown>
    </Menu>
  );
}
