import dingtalkLogo from '../assets/sso/dingtalk.svg';
import feishuLogo from '../assets/sso/feishu.svg';
import wecomLogo from '../assets/sso/wecom.svg';
import { PRODUCT_ID } from '../auth';

export interface SsoProvider {
  id: 'feishu' | 'dingtalk' | 'wecom';
  name: string;
  /** Button title and accessible name. */
  title: string;
  logo: string;
}

export const SSO_PROVIDERS: SsoProvider[] = [
  { id: 'feishu', name: 'Feishu / Lark', title: '使用飞书登录', logo: feishuLogo },
  { id: 'dingtalk', name: 'DingTalk', title: '使用钉钉登录', logo: dingtalkLogo },
  { id: 'wecom', name: 'WeCom', title: '使用企业微信登录', logo: wecomLogo },
];

/** The platform's authorize page for a provider; the result comes back as a launch link. */
export function authorizeUrl(
  apiBase: string,
  provider: string,
  company: string,
  ownOrigin: string,
): string {
  const query = new URLSearchParams({ returnTo: ownOrigin, slug: company.trim(), app: PRODUCT_ID });
  return `${apiBase}/auth/sso/${provider}/authorize?${query.toString()}`;
}
