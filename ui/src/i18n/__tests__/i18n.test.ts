import { initI18n, LANGUAGE_STORAGE_KEY, ON_DEMAND_NAMESPACES } from '..';

describe('initI18n', () => {
  it('starts in Chinese and remembers it when no language is stored', async () => {
    const i18n = await initI18n();
    expect(i18n.language).toBe('zh-CN');
    expect(localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe('zh-CN');
    expect(i18n.t('nav:items.dashboard')).toBe('数据概览');
  });

  it('uses the stored language, falls back to Chinese per key, and interpolates', async () => {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, 'en-US');
    const i18n = await initI18n();
    expect(i18n.t('items.dashboard', { ns: 'nav' })).toBe('Dashboard');
    i18n.addResource('zh-CN', 'common', 'only.zh', '仅中文 {{name}}');
    expect(i18n.t('only.zh', { name: '<b>' })).toBe('仅中文 <b>');
    expect(i18n.t('missing.key', { defaultValue: '默认' })).toBe('默认');
    expect(i18n.t('missing.key')).toBe('missing.key');
  });

  it('shows Chinese for a language without files', async () => {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, 'fr-FR');
    const i18n = await initI18n();
    expect(i18n.language).toBe('fr-FR');
    expect(i18n.t('scope:actions.connect')).toBe('连接广告账户');
  });

  it('loads "workbench" only when asked', async () => {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, 'en-US');
    const i18n = await initI18n();
    expect(i18n.hasLoadedNamespace(ON_DEMAND_NAMESPACES[0])).toBe(false);
    await i18n.loadNamespaces('workbench');
    expect(i18n.t('workbench:types.sb')).toBe('Sponsored Brands');
  });
});
