// The sign-in screen's own texts: built in, the same in both languages.
export const SIGNIN_TEXTS = {
  'login.company': '公司名称',
  'login.companyPlaceholder': '请输入公司名称',
  'login.username': '用户名',
  'login.usernamePlaceholder': '请输入用户名',
  'login.password': '密码',
  'login.passwordPlaceholder': '请输入密码',
  'login.fillAll': '请填写所有字段',
  'login.signIn': '登录',
  'login.signingIn': '登录中...',
  'login.savePasswordPrompt': '是否保存密码到本设备？',
  'login.savedPasswordHint': '已保存密码 · 点击清除',
  'login.ssoEnforced': '该企业已启用强制 SSO 登录,请使用下方第三方账号登录',
  'login.clearHistory': '清除本设备登录历史',
  'login.dataProtected': '您的数据受 AES-256 加密保护',
  'login.loginFailed': '登录失败,请重试',
  or: '或',
  'login.orUseSso': '使用第三方账号登录',
  'login.ssoNeedCompany': '请先输入公司名称,再使用第三方账号登录',
  showPassword: '显示密码',
  hidePassword: '隐藏密码',
} as const;

export const APP_NAME = 'Tavrin Ads';
export const SIGNIN_SUBTITLE = '智能广告投放与优化';

export function deleteHistoryLabel(company: string): string {
  return `删除 ${company} 的登录历史`;
}
