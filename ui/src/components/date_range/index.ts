export { DateRangeControl, type DateRangeControlProps } from './date_range_control';
export { dateRangeTexts, presetLabel } from './labels';
