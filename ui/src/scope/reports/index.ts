export { ReportsView, REPORT_PERMISSION, type ReportsViewProps } from './reports_view';
export { adTypeOfPath, type ReportAdType } from './report_kinds';
