import { expect, test, type Page } from '@playwright/test';
import {
  advanceClock,
  callApiAs,
  openFromRail,
  resetSandbox,
  scriptUpload,
  shownPanel,
  signIn,
} from './sandbox';

test.beforeEach(async () => {
  test.slow();
  await resetSandbox();
});

const ACCOUNT_NAME = 'Northwind Home Ads';

// A real 1×1 PNG, so the service can read its size from the file.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);

/** Opens the upload dialog of the library and picks the first brand and `file`. */
async function chooseUpload(page: Page, file: { name: string; mimeType: string; buffer: Buffer }) {
  await shownPanel(page).getByRole('button', { name: '上传素材' }).click();
  const dialog = page.getByRole('dialog', { name: '上传素材' });
  const brand = dialog.getByRole('combobox', { name: '品牌' });
  await expect(brand.locator('option')).not.toHaveCount(1);
  await brand.selectOption({ index: 1 });
  await dialog.getByLabel('选择素材文件').setInputFiles(file);
  return dialog;
}

async function openPage(page: Page, item: string, heading: string): Promise<void> {
  await page.goto('/');
  await signIn(page, 'operator');
  await openFromRail(page, '创意与品牌', item);
  const panel = shownPanel(page);
  await expect(panel.getByRole('heading', { name: heading })).toBeVisible();
  await panel.getByRole('combobox', { name: '广告账户' }).click();
  await page.getByRole('option', { name: ACCOUNT_NAME, exact: true }).click();
}

test('an image uploaded over HTTPS is registered, processed on the service clock and listed', async ({
  page,
}) => {
  await openPage(page, '创意素材', '素材库');
  const panel = shownPanel(page);
  await expect(panel.getByRole('button', { name: '加载更多平台素材' })).toBeVisible();

  const dialog = await chooseUpload(page, {
    name: 'spring-banner.png',
    mimeType: 'image/png',
    buffer: PNG,
  });
  await expect(dialog.getByText('spring-banner.png · 0.0 MB')).toBeVisible();
  await dialog.getByRole('button', { name: '上传文件' }).click();

  // The bytes went to the upload address; the bar reached the end and the asset is processing.
  await expect(dialog.getByRole('status')).toHaveText('素材已注册，正在处理。广告审核另行进行。');
  await expect(dialog.getByText('100%')).toBeVisible();
  await expect(dialog.getByText('平台状态：PROCESSING')).toBeVisible();
  const idLine = await dialog.getByText(/^素材 ID：/).textContent();
  const assetId = (idLine ?? '').replace('素材 ID：', '');
  expect(assetId).not.toBe('');

  // Processing finishes on the service's clock; Refresh status reads the new state.
  await advanceClock(60_000);
  await dialog.getByRole('button', { name: '刷新状态' }).click();
  await expect(dialog.getByText('平台状态：ACTIVE')).toBeVisible();

  // Closing the dialog reloads the library, where the new asset can be found by its id.
  await dialog.getByRole('button', { name: '关闭' }).last().click();
  await expect(page.getByRole('dialog')).toHaveCount(0);
  await panel.getByRole('textbox', { name: '搜索素材' }).fill(assetId);
  await expect(panel.getByText('1 项', { exact: true })).toBeVisible();
  await expect(panel.getByText(assetId)).toBeVisible();
});

test('a transfer the storage refuses stops with its status and registers nothing', async ({
  page,
}) => {
  await openPage(page, '创意素材', '素材库');
  await scriptUpload('forbidden');
  const dialog = await chooseUpload(page, {
    name: 'refused.png',
    mimeType: 'image/png',
    buffer: PNG,
  });
  await dialog.getByRole('button', { name: '上传文件' }).click();
  await expect(dialog.getByRole('alert')).toHaveText('文件上传失败（403）');
  await expect(dialog.getByText(/^素材 ID：/)).toHaveCount(0);
});

test('a store page address is looked up for its ASINs, and one without scheme is refused', async ({
  page,
}) => {
  await openPage(page, '品牌旗舰店与素材', '品牌旗舰店');
  const panel = shownPanel(page);
  await panel.getByRole('tab', { name: '店铺页面' }).click();
  const storeLink = panel.getByRole('link').first();
  await expect(storeLink).toBeVisible();
  const address = (await storeLink.getAttribute('href')) ?? '';
  expect(address).toMatch(/^https:/);

  await panel.getByRole('button', { name: '核对落地页商品' }).click();
  const field = panel.getByRole('textbox', { name: '店铺页面网址' });
  await field.fill(address.replace(/^https:\/\//, ''));
  await panel.getByRole('button', { name: '查询 ASIN' }).click();
  await expect(page.getByText('请输入有效的 HTTP(S) 网址')).toBeVisible();

  await field.fill(`  ${address}  `);
  await panel.getByRole('button', { name: '查询 ASIN' }).click();
  await expect(page.getByText(/^找到 \d+ 个 ASIN$/)).toBeVisible();
  await expect(panel.getByRole('link', { name: /^B0/ }).first()).toBeVisible();
});

test('a rejected brand video shows its reason in the review history', async ({ page }) => {
  await openPage(page, 'SB 创意', '品牌推广创意广告');
  const panel = shownPanel(page);
  const ad = panel.getByRole('combobox', { name: '关联的品牌推广广告' });
  await expect(ad).toBeEnabled();
  await ad.click();
  await page.getByRole('option').first().click();
  await panel.getByRole('tab', { name: '审核记录' }).click();
  const history = panel.getByRole('table', { name: '创意审核记录' });
  await expect(
    history.getByRole('row').filter({ hasText: 'Headline makes an unsupported superlative claim' }),
  ).toBeVisible();
});

test('an uploaded video is used by its id in a new brand video creative', async ({ page }) => {
  await openPage(page, '创意素材', '素材库');
  const upload = await chooseUpload(page, {
    name: 'brand-story.mp4',
    mimeType: 'video/mp4',
    buffer: Buffer.alloc(64 * 1024, 1),
  });
  // A video has no usage to choose; it is registered as a background video.
  await expect(upload.getByRole('combobox', { name: '素材用途' })).toHaveCount(0);
  await upload.getByRole('button', { name: '上传文件' }).click();
  await expect(upload.getByText('平台状态：PROCESSING')).toBeVisible();
  const idLine = await upload.getByText(/^素材 ID：/).textContent();
  const videoId = (idLine ?? '').replace('素材 ID：', '');
  await advanceClock(60_000);
  await upload.getByRole('button', { name: '刷新状态' }).click();
  await expect(upload.getByText('平台状态：ACTIVE')).toBeVisible();
  await upload.getByRole('button', { name: '关闭' }).last().click();

  // The SB creative view starts a brand video from the seeded one, with the new video.
  await openFromRail(page, '创意与品牌', 'SB 创意');
  const panel = shownPanel(page);
  await panel.getByRole('combobox', { name: '广告账户' }).click();
  await page.getByRole('option', { name: ACCOUNT_NAME, exact: true }).click();
  const ad = panel.getByRole('combobox', { name: '关联的品牌推广广告' });
  await expect(ad).toBeEnabled();
  await ad.click();
  await page.getByRole('option').first().click();
  await panel.getByRole('tab', { name: '品牌视频' }).click();
  const versions = panel.getByRole('table', { name: '品牌视频列表' });
  await versions.getByRole('button', { name: '基于此版本创建' }).first().click();
  const dialog = page.getByRole('dialog', { name: '创建品牌视频创意' });
  await dialog.getByRole('textbox', { name: '视频素材 ID' }).fill(videoId);
  await dialog.getByRole('button', { name: '创建', exact: true }).click();
  await expect(page.getByText('已创建')).toBeVisible();
  await expect(page.getByRole('dialog')).toHaveCount(0);

  // The service holds a brand video built on the uploaded asset.
  const ads = await callApiAs<{ adId: string }[]>(
    'operator',
    'GET',
    '/ads/creatives/sb-ads?accountId=acct-0001',
  );
  const pages = await Promise.all(
    ads.map((entry) =>
      callApiAs<{ creatives: { creativeProperties?: { videoAssetIds?: string[] } }[] }>(
        'operator',
        'POST',
        '/ads/creatives/list-amazon',
        {
          accountId: 'acct-0001',
          adId: entry.adId,
          creativeTypeFilter: { include: ['brandVideo'] },
        },
      ),
    ),
  );
  const videos = pages.flatMap((answer) =>
    answer.creatives.flatMap((creative) => creative.creativeProperties?.videoAssetIds ?? []),
  );
  expect(videos).toContain(videoId);
});
