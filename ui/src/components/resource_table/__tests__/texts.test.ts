import { defaultText } from '../texts';

describe('built-in texts', () => {
  it.each([
    ['en-US', 'Load failed: {{error}}'],
    ['en', 'Load failed: {{error}}'],
    ['zh-CN', '加载失败: {{error}}'],
    ['fr-FR', '加载失败: {{error}}'],
    [undefined, '加载失败: {{error}}'],
  ])('%s reads %s', (language, text) => {
    expect(defaultText(language, 'loadFailed')).toBe(text);
  });
});
