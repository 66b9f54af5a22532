import { expect, test, type Locator } from '@playwright/test';
import { resetSandbox, signIn } from './sandbox';

/** Every image inside has loaded with real pixels (a broken image leaves the initial instead). */
async function expectLoadedImages(scope: Locator, count: number): Promise<void> {
  const images = scope.locator('img');
  await expect(images).toHaveCount(count);
  for (const image of await images.all()) {
    await expect
      .poll(() => image.evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth))
      .toBeGreaterThan(0);
  }
}

test.beforeEach(async () => {
  await resetSandbox();
});

test('a preset avatar from the gallery loads, is saved and shows in the rail', async ({ page }) => {
  await page.goto('/');
  await signIn(page, 'operator');
  const avatar = page.getByRole('button', { name: 'Avery Lin' });
  await avatar.click();
  await page.getByRole('menuitem', { name: '更换头像' }).click();
  const dialog = page.getByRole('dialog');

  const grid = dialog.locator('.tavrin-avatar-grid');
  await expectLoadedImages(grid, 30);
  await dialog.getByText('抽象').click();
  await expectLoadedImages(grid, 30);
  await dialog.getByText('人物').click();

  const choice = dialog.getByRole('button', { name: 'Kenji' });
  await choice.click();
  await expect(choice).toHaveAttribute('aria-pressed', 'true');
  const chosen = await choice.locator('img').getAttribute('src');
  await dialog.getByRole('button', { name: '保存' }).click();
  await expect(dialog).toHaveCount(0);

  await expect(avatar.locator('img')).toHaveAttribute('src', chosen ?? '');
  await expectLoadedImages(avatar, 1);

  // The saved avatar is what the platform answers from now on, so it survives a reload.
  await page.reload();
  await expect(avatar.locator('img')).toHaveAttribute('src', chosen ?? '');
  await expectLoadedImages(avatar, 1);
});
