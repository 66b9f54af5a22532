// Texts of the single sign-on result link's `reason`.
export const SSO_REASON_TEXTS: Record<string, string> = {
  not_found: '该邮箱未加入企业花名册,请联系管理员添加员工后再登录',
  not_provisioned: '您的账号未在 tavrin 开通,请联系管理员开启 JIT 自动开通或先手动添加员工',
  left: '员工已离职,无权登录',
  enterprise_disabled: '企业账号已停用,请联系商务恢复',
  no_company: '未找到该公司或企业未启用 SSO,请在登录页核对公司名称后重试',
  no_email: '飞书/钉钉/企微 未返回邮箱,无法定位员工',
  no_binding:
    '该账号尚未绑定 SSO:请先用密码登录;若你的邮箱与企业花名册一致,下次 SSO 登录将自动完成绑定,否则请联系管理员核对邮箱',
  provider_error: '第三方平台错误,请稍后重试或联系管理员',
  linked: '飞书绑定成功',
  link_failed: '飞书绑定失败(该飞书账号可能已绑定其他用户)',
  unknown: 'SSO 登录失败',
};

export const SSO_TEXTS = {
  processing: '正在完成 SSO 登录...',
  backToSignIn: '返回登录',
  back: '返回',
} as const;

export interface SsoReasonText {
  key: string;
  text: string;
}

/** The text of a reason as an error, "unknown" for an empty or unlisted one. */
export function ssoErrorText(reason: string): SsoReasonText {
  const known = reason !== '' && Object.hasOwn(SSO_REASON_TEXTS, reason) ? reason : 'unknown';
  return { key: `sso.errors.${known}`, text: SSO_REASON_TEXTS[known] };
}

export function ssoSuccessText(reason: string): SsoReasonText {
  return {
    key: `sso.success.${reason}`,
    text: SSO_REASON_TEXTS[reason] ?? SSO_REASON_TEXTS.unknown,
  };
}
