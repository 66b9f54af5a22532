import { act, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderWithProviders } from '../testing/render';
import { readLoginHistory, rememberLogin } from './login_history';
import { readSavedPassword, savePassword } from './saved_passwords';
import { SignInScreen, SSO_START_SETTLE_MS, type PasswordCredentials } from './signin_screen';

// The enforcement check is answered "not enforced" by the stubbed network below.
const API = 'http://platform.test/api/v1';

function showScreen(
  login: (c: PasswordCredentials) => Promise<void> = async () => {},
  confirm = () => false,
) {
  renderWithProviders(
    <SignInScreen apiBase={API} login={login} confirm={confirm} leaveWindow={() => {}} />,
  );
}

describe('sign-in screen', () => {
  beforeEach(() => {
    vi.spyOn(globalThis, 'fetch').mockResolvedValue(Response.json({ enforced: false }));
  });

  it('has a plain company field without history, and submits the trimmed credentials', async () => {
    const login = vi.fn(async () => {});
    const confirm = vi.fn(() => true);
    showScreen(login, confirm);
    const company = screen.getByLabelText('公司名称');
    expect(company).not.toHaveAttribute('aria-haspopup');
    const submit = screen.getByRole('button', { name: '登录' });
    expect(submit).toBeDisabled();

    await userEvent.type(company, ' acme ');
    await userEvent.type(screen.getByLabelText('用户名'), 'ann');
    await userEvent.type(screen.getByLabelText('密码'), 'pw 1{Enter}');

    await waitFor(() => expect(confirm).toHaveBeenCalledWith('是否保存密码到本设备？'));
    expect(login).toHaveBeenCalledWith({ companyName: 'acme', username: 'ann', password: 'pw 1' });
    expect(readLoginHistory().records).toEqual([{ company: 'acme', username: 'ann' }]);
    // Saving encrypts after the answer to the prompt; wait for it rather than race it.
    await waitFor(async () => expect(await readSavedPassword('acme', 'ann')).toBe('pw 1'));
  });

  it('shows the sign-in error and keeps the history unchanged', async () => {
    showScreen(async () => {
      throw new Error('当前账号未获授权使用此应用，请联系管理员单独授权。');
    });
    await userEvent.type(screen.getByLabelText('公司名称'), 'acme');
    await userEvent.type(screen.getByLabelText('用户名'), 'ann');
    await userEvent.type(screen.getByLabelText('密码'), 'pw{Enter}');
    expect(await screen.findByRole('alert')).toHaveTextContent(
      '当前账号未获授权使用此应用，请联系管理员单独授权。',
    );
    expect(readLoginHistory().records).toEqual([]);
  });

  it('presets the last company, user and saved password, and the hint forgets the password', async () => {
    rememberLogin('acme', 'ann');
    await savePassword('acme', 'ann', 'secret');
    showScreen();
    expect(screen.getByLabelText('公司名称')).toHaveValue('acme');
    expect(screen.getByLabelText('公司名称')).toHaveAttribute('aria-haspopup', 'listbox');
    expect(screen.getByLabelText('用户名')).toHaveValue('ann');
    await waitFor(() => expect(screen.getByLabelText('密码')).toHaveValue('secret'));

    await userEvent.click(screen.getByRole('button', { name: '已保存密码 · 点击清除' }));
    expect(screen.getByLabelText('密码')).toHaveValue('');
    await expect(readSavedPassword('acme', 'ann')).resolves.toBeNull();
  });

  it('deletes a company from the list with its passwords and empties the fields', async () => {
    rememberLogin('globex', 'bob');
    rememberLogin('acme', 'ann');
    await savePassword('acme', 'ann', 'secret');
    showScreen();
    await userEvent.click(screen.getByLabelText('公司名称'));
    await userEvent.click(await screen.findByRole('button', { name: '删除 acme 的登录历史' }));
    expect(readLoginHistory().records.map((r) => r.company)).toEqual(['globex']);
    expect(readLoginHistory().savedPasswords).toEqual({});
    expect(screen.getByLabelText('公司名称')).toHaveValue('');
    expect(screen.getByLabelText('用户名')).toHaveValue('');
  });

  it('asks for a company before a provider sign-in', async () => {
    showScreen();
    await userEvent.click(screen.getByTestId('login-sso-dingtalk'));
    expect(screen.getByRole('alert')).toHaveTextContent('请先输入公司名称,再使用第三方账号登录');
  });

  it('keeps the other providers disabled while a start is under way, and frees them when it is over', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'], shouldAdvanceTime: true });
    const leave = vi.fn();
    renderWithProviders(<SignInScreen apiBase={API} login={async () => {}} leaveWindow={leave} />);
    await userEvent.type(screen.getByLabelText('公司名称'), ' acme ');
    await userEvent.click(screen.getByTestId('login-sso-feishu'));
    expect(leave).toHaveBeenCalledWith(
      `${API}/auth/sso/feishu/authorize?returnTo=${encodeURIComponent(window.location.origin)}&slug=acme&app=ads`,
    );
    expect(screen.getByTestId('login-sso-dingtalk')).toBeDisabled();
    await userEvent.click(screen.getByTestId('login-sso-feishu'));
    expect(leave).toHaveBeenCalledTimes(1);

    // The window did not leave: the start is over and every provider works again.
    act(() => vi.advanceTimersByTime(SSO_START_SETTLE_MS));
    expect(screen.getByTestId('login-sso-dingtalk')).toBeEnabled();
    await userEvent.click(screen.getByTestId('login-sso-wecom'));
    expect(leave).toHaveBeenCalledTimes(2);
    vi.useRealTimers();
  });

  it('frees the providers and says why when the window cannot be left', async () => {
    const leave = vi.fn(() => {
      throw new Error('navigation refused');
    });
    renderWithProviders(<SignInScreen apiBase={API} login={async () => {}} leaveWindow={leave} />);
    await userEvent.type(screen.getByLabelText('公司名称'), 'acme');
    await userEvent.click(screen.getByTestId('login-sso-feishu'));
    expect(screen.getByRole('alert')).toHaveTextContent('navigation refused');
    expect(screen.getByTestId('login-sso-dingtalk')).toBeEnabled();
  });
});
