export { SbCreativeView, type SbCreativeViewProps } from './sb_creatives_view';
