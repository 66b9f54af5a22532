export { LaunchLinkListener } from './launch_link_listener';
export { SignInScreen, type PasswordCredentials, type SignInScreenProps } from './signin_screen';
export { completeSsoSignIn, handOff } from './sign_in_flows';
export { APP_NAME } from './signin_texts';
export { SsoResultPage } from './sso_result_page';
