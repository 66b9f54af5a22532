import {
  Alert,
  Button,
  CloseButton,
  Combobox,
  Divider,
  Group,
  Paper,
  PasswordInput,
  Stack,
  Text,
  TextInput,
  Title,
  UnstyledButton,
  useCombobox,
} from '@mantine/core';
import { IconLock } from '@tabler/icons-react';
import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from 'react';
import logo from '../assets/logo.svg';
import {
  clearDeviceHistory,
  forgetCompany,
  historyCompanies,
  LOGIN_HISTORY_KEY,
  readLoginHistory,
  rememberLogin,
  usernameFor,
} from './login_history';
import { forgetSavedPassword, readSavedPassword, savePassword } from './saved_passwords';
import { APP_NAME, deleteHistoryLabel, SIGNIN_SUBTITLE, SIGNIN_TEXTS as T } from './signin_texts';
import { authorizeUrl, SSO_PROVIDERS } from './sso_providers';
import { useEnforcementCheck } from './use_enforcement_check';
import './signin.css';

export interface PasswordCredentials {
  companyName: string;
  username: string;
  password: string;
}

export interface SignInScreenProps {
  apiBase: string;
  /** Password sign-in; rejects with the error to show. */
  login: (credentials: PasswordCredentials) => Promise<void>;
  /** Leaves the window for the provider's page (replaced in tests). */
  leaveWindow?: (url: string) => void;
  /** The system confirmation dialog (replaced in tests). */
  confirm?: (text: string) => boolean;
}

/**
 * A provider start is over when the window has had this long to leave. When it is still here
 * (the navigation was refused, handed to another program or came back), the buttons work again.
 */
export const SSO_START_SETTLE_MS = 5_000;

function errorText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : T['login.loginFailed'];
}

export function SignInScreen({
  apiBase,
  login,
  leaveWindow = (url) => window.location.assign(url),
  confirm = (text) => window.confirm(text),
}: SignInScreenProps) {
  const [companies, setCompanies] = useState(() => historyCompanies(readLoginHistory()));
  // Start: the most recent company and its user name, and the password saved for them.
  const [initial] = useState(() => {
    const first = readLoginHistory().records[0];
    return first && first.company.trim() !== '' && first.username ? first : null;
  });
  const [company, setCompany] = useState(initial?.company ?? '');
  const [username, setUsername] = useState(initial?.username ?? '');
  const [password, setPassword] = useState('');
  const [fromStorage, setFromStorage] = useState(false);
  const [visible, setVisible] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [ssoUnderWay, setSsoUnderWay] = useState<string | null>(null);
  const usernameRef = useRef<HTMLInputElement>(null);
  const passwordRef = useRef<HTMLInputElement>(null);
  // Each fill attempt is numbered so that a late decryption never overwrites newer input.
  const fillAttempt = useRef(0);
  const combobox = useCombobox({ onDropdownClose: () => combobox.resetSelectedOption() });
  const enforced = useEnforcementCheck(apiBase, company, SSO_PROVIDERS.length > 0);

  const fillSavedPassword = useCallback(async (c: string, u: string) => {
    const attempt = ++fillAttempt.current;
    const saved = await readSavedPassword(c, u);
    if (saved !== null && attempt === fillAttempt.current) {
      setPassword(saved);
      setFromStorage(true);
    }
  }, []);

  const resetPassword = () => {
    fillAttempt.current += 1;
    setPassword('');
    setFromStorage(false);
  };

  useEffect(() => {
    if (initial) void fillSavedPassword(initial.company, initial.username);
  }, [initial, fillSavedPassword]);

  useEffect(() => {
    if (ssoUnderWay === null) return undefined;
    const over = () => setSsoUnderWay(null);
    const timer = setTimeout(over, SSO_START_SETTLE_MS);
    // Back from the provider's page through the history: the document was kept as it was left.
    const onShow = (event: PageTransitionEvent) => {
      if (event.persisted) over();
    };
    window.addEventListener('pageshow', onShow);
    return () => {
      clearTimeout(timer);
      window.removeEventListener('pageshow', onShow);
    };
  }, [ssoUnderWay]);

  useEffect(() => {
    const onStorage = (event: StorageEvent) => {
      if (event.key === LOGIN_HISTORY_KEY || event.key === null)
        setCompanies(historyCompanies(readLoginHistory()));
    };
    window.addEventListener('storage', onStorage);
    return () => window.removeEventListener('storage', onStorage);
  }, []);

  const changeCompany = (value: string) => {
    setCompany(value);
    const known = usernameFor(readLoginHistory(), value);
    setUsername(known);
    resetPassword();
    if (known) void fillSavedPassword(value, known);
  };

  const deleteCompany = (value: string) => {
    forgetCompany(value);
    setCompanies(historyCompanies(readLoginHistory()));
    if (value === company) {
      setCompany('');
      setUsername('');
      resetPassword();
    }
  };

  const clearHistory = () => {
    clearDeviceHistory();
    setCompanies([]);
    setCompany('');
    setUsername('');
    resetPassword();
  };

  const submit = async () => {
    if (busy) return;
    const c = company.trim();
    const u = username.trim();
    if (!c || !u || !password.trim()) {
      setError(T['login.fillAll']);
      return;
    }
    setError('');
    setBusy(true);
    try {
      await login({ companyName: c, username: u, password });
      rememberLogin(c, u);
      if ((await readSavedPassword(c, u)) === null && confirm(T['login.savePasswordPrompt'])) {
        await savePassword(c, u, password);
      }
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };

  const startSso = (provider: string) => {
    if (ssoUnderWay) return;
    if (!company.trim()) {
      setError(T['login.ssoNeedCompany']);
      return;
    }
    setError('');
    setSsoUnderWay(provider);
    try {
      leaveWindow(authorizeUrl(apiBase, provider, company, window.location.origin));
    } catch (failure) {
      setSsoUnderWay(null);
      setError(errorText(failure));
    }
  };

  const onEnter = (event: KeyboardEvent<HTMLInputElement>, next: () => void) => {
    if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
      event.preventDefault();
      next();
    }
  };

  const companyInputProps = {
    label: T['login.company'],
    placeholder: T['login.companyPlaceholder'],
    value: company,
    autoComplete: 'organization',
  };

  return (
    <div className="tavrin-signin">
      <Paper className="tavrin-signin-card" shadow="xl" radius="lg" p="xl">
        <Stack gap="md">
          <Group gap="sm" justify="center">
            <img src={logo} alt={APP_NAME} width={44} height={44} />
            <div>
              <Title order={2}>{APP_NAME}</Title>
              <Text size="sm" c="dimmed">
                {SIGNIN_SUBTITLE}
              </Text>
            </div>
          </Group>

          {companies.length === 0 ? (
            <TextInput
              {...companyInputProps}
              onChange={(event) => changeCompany(event.currentTarget.value)}
              onKeyDown={(event) => onEnter(event, () => usernameRef.current?.focus())}
            />
          ) : (
            <Combobox
              store={combobox}
              onOptionSubmit={(value) => {
                changeCompany(value);
                combobox.closeDropdown();
              }}
            >
              <Combobox.Target>
                <TextInput
                  {...companyInputProps}
                  onChange={(event) => {
                    changeCompany(event.currentTarget.value);
                    combobox.openDropdown();
                  }}
                  onFocus={() => combobox.openDropdown()}
                  onClick={() => combobox.openDropdown()}
                  onBlur={() => combobox.closeDropdown()}
                  onKeyDown={(event) => {
                    if (combobox.dropdownOpened && combobox.getSelectedOptionIndex() >= 0) return;
                    onEnter(event, () => {
                      combobox.closeDropdown();
                      usernameRef.current?.focus();
                    });
                  }}
                />
              </Combobox.Target>
              <Combobox.Dropdown>
                <Combobox.Options>
                  {companies.map((entry) => (
                    <Combobox.Option value={entry} key={entry}>
                      <Group justify="space-between" wrap="nowrap">
                        <span>{entry}</span>
                        <CloseButton
                          size="sm"
                          aria-label={deleteHistoryLabel(entry)}
                          onMouseDown={(event) => event.preventDefault()}
                          onClick={(event) => {
                            event.stopPropagation();
                            deleteCompany(entry);
                          }}
                        />
                      </Group>
                    </Combobox.Option>
                  ))}
                </Combobox.Options>
              </Combobox.Dropdown>
            </Combobox>
          )}

          {enforced ? (
            <Alert color="orange" variant="light">
              {T['login.ssoEnforced']}
            </Alert>
          ) : (
            <>
              <TextInput
                ref={usernameRef}
                label={T['login.username']}
                placeholder={T['login.usernamePlaceholder']}
                value={username}
                autoComplete="username"
                onChange={(event) => {
                  setUsername(event.currentTarget.value);
                  resetPassword();
                }}
                onBlur={() => {
                  if (!password && company.trim() && username.trim())
                    void fillSavedPassword(company, username);
                }}
                onKeyDown={(event) => onEnter(event, () => passwordRef.current?.focus())}
              />
              <div>
                <PasswordInput
                  ref={passwordRef}
                  label={T['login.password']}
                  placeholder={T['login.passwordPlaceholder']}
                  value={password}
                  autoComplete="current-password"
                  visible={visible}
                  onVisibilityChange={setVisible}
                  visibilityToggleButtonProps={{
                    'aria-label': visible ? T.hidePassword : T.showPassword,
                  }}
                  onChange={(event) => {
                    const next = event.currentTarget.value;
                    if (next !== password) setFromStorage(false);
                    setPassword(next);
                  }}
                  onKeyDown={(event) => onEnter(event, () => void submit())}
                />
                {fromStorage ? (
                  <UnstyledButton
                    className="tavrin-saved-hint"
                    onClick={() => {
                      forgetSavedPassword(company, username);
                      resetPassword();
                    }}
                  >
                    {T['login.savedPasswordHint']}
                  </UnstyledButton>
                ) : null}
              </div>
              {error ? (
                <Text c="red" size="sm" role="alert">
                  {error}
                </Text>
              ) : null}
              <Button
                fullWidth
                color="red"
                disabled={busy || !company || !username || !password}
                onClick={() => void submit()}
              >
                {busy ? T['login.signingIn'] : T['login.signIn']}
              </Button>
            </>
          )}

          <Divider label={T.or} labelPosition="center" />
          <Text size="sm" c="dimmed" ta="center">
            {T['login.orUseSso']}
          </Text>
          <Group justify="center" gap="md">
            {SSO_PROVIDERS.map((provider) => (
              <UnstyledButton
                key={provider.id}
                className="tavrin-sso-button"
                data-testid={`login-sso-${provider.id}`}
                title={provider.title}
                aria-label={provider.title}
                disabled={ssoUnderWay !== null && ssoUnderWay !== provider.id}
                data-under-way={ssoUnderWay === provider.id || undefined}
                data-dimmed={(ssoUnderWay !== null && ssoUnderWay !== provider.id) || undefined}
                onClick={() => startSso(provider.id)}
              >
                <img src={provider.logo} alt={provider.name} width={28} height={28} />
              </UnstyledButton>
            ))}
          </Group>

          <UnstyledButton className="tavrin-clear-history" onClick={clearHistory}>
            {T['login.clearHistory']}
          </UnstyledButton>
          <Text size="xs" c="dimmed" ta="center">
            <IconLock size={11} style={{ verticalAlign: '-1px' }} /> {T['login.dataProtected']}
          </Text>
        </Stack>
      </Paper>
    </div>
  );
}
