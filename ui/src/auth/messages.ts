/** Texts of the authentication layer, shown verbatim where callers display them. */
export const AUTH_MESSAGES = {
  staleRequest: '会话已变更，忽略旧续期请求',
  staleResponse: '会话已变更，忽略旧续期响应',
  expired: '会话已过期，请重新登录',
  temporaryFailure: (status: number) => `会话续期暂时失败（HTTP ${status}），请稍后重试`,
  incompleteRenewal: '会话续期应答缺少令牌或有效期，请稍后重试',
  sessionChanged: 'session changed',
  accessDenied: '当前账号未获授权使用此应用，请联系管理员单独授权。',
  accessTimeout: '应用授权验证超时，请重试。',
  accessUnavailable: '暂时无法验证应用授权，请重试。',
  accessInvalid: '应用授权验证失败，请重试。',
  loginFailedDefault: '登录失败，请检查公司名称、用户名和密码',
  useAuthOutside: 'useAuth() must be called inside <AuthProvider>',
} as const;
