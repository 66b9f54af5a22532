export { OperationLogView, type OperationLogViewProps } from './operation_log_view';
export {
  changedFields,
  displayValue,
  effectiveSource,
  fetchAuditLog,
  viewerZone,
  type AuditRecord,
} from './audit_records';
