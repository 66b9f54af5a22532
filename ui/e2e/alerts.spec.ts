import { expect, test, type Page } from '@playwright/test';
import { advanceClock, openFromRail, resetSandbox, shownPanel, signIn } from './sandbox';

const RULE = 'ACOS above 0.30 over 7 days';
const HOUR_MS = 3_600_000;
const toNextHour = (ms: number) => HOUR_MS - (ms % HOUR_MS);
// Sign-in tokens last an hour on the sandbox clock, so the clock only ever moves to just past the
// next full hour, never more than 40 minutes after sign-in.
let clockOffset = 0;

test.beforeEach(async () => {
  test.slow();
  await resetSandbox();
});

/** Signs the operator in (with the bell's live stream answered) and opens the alerts page. */
async function openAlerts(page: Page): Promise<void> {
  clockOffset = 0;
  if (toNextHour(Date.now()) > 40 * 60_000) {
    clockOffset = 20 * 60_000;
    await advanceClock(clockOffset);
  }
  const stream = page.waitForResponse((response) =>
    response.url().includes('/api/v1/notifications/stream?access_token='),
  );
  await page.goto('/');
  await signIn(page, 'operator');
  await stream;
  await openFromRail(page, '自动化', '广告提醒');
  const panel = shownPanel(page);
  await expect(panel.getByRole('heading', { name: '告警规则' })).toBeVisible();
  await panel.getByRole('combobox', { name: '广告账户' }).click();
  await page.getByRole('option', { name: 'Northwind Home Ads', exact: true }).click();
  await expect(panel.getByText('该账户暂无告警配置')).toBeVisible();
}

test('an ACOS alert fires within the hour, reaches the bell and is resolved with a note', async ({
  page,
}) => {
  await openAlerts(page);
  const panel = shownPanel(page);

  await panel.getByRole('button', { name: '新建告警' }).click();
  const editor = page.getByRole('dialog', { name: '新建告警' });
  await editor.getByRole('textbox', { name: '规则名称' }).fill(RULE);
  await editor.getByRole('combobox', { name: '指标' }).click();
  await page.getByRole('option', { name: 'ACOS（比率）' }).click();
  await editor.getByRole('textbox', { name: '阈值' }).fill('0.30');
  await expect(editor.getByRole('combobox', { name: '回溯窗口' })).toHaveValue('7 天');
  await editor.getByRole('checkbox', { name: /我已核对账户/ }).check();
  await editor.getByRole('button', { name: '保存告警' }).click();
  await expect(editor).toBeHidden();
  const rules = panel.getByRole('table', { name: '告警配置' });
  await expect(rules.getByRole('row', { name: new RegExp(RULE) })).toContainText(
    'ACOS（比率） 大于 0.30',
  );

  // The hourly evaluation runs before the clock answers, so the notification is stored by then.
  await advanceClock(toNextHour(Date.now() + clockOffset) + 5_000);
  const bell = page.getByRole('button', { name: '消息' });
  await bell.click();
  const popover = page.getByRole('dialog', { name: '消息' });
  await popover.getByRole('tab', { name: '预警' }).click();
  await expect(popover.getByRole('button', { name: new RegExp(`Alert: ${RULE}`) })).toBeVisible();
  await page.keyboard.press('Escape');

  await panel.getByText('触发历史', { exact: true }).click();
  const tasks = panel.getByRole('table', { name: '任务与提醒' });
  const task = tasks.getByRole('row', { name: new RegExp(RULE) });
  await expect(task).toContainText('待处理');
  await task.getByRole('button', { name: '查看问题' }).click();
  const drawer = page.getByRole('dialog', { name: '问题详情' });
  await expect(drawer).toContainText('acos：');
  await drawer
    .getByRole('textbox', { name: '处理说明' })
    .fill('Bids lowered on the costliest keywords');
  await drawer.getByRole('button', { name: '确认处理' }).click();
  await expect(drawer).toBeHidden();
  await expect(task).toContainText('已解决');
});
