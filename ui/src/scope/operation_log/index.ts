export { OperationLogView, type OperationLogViewProps } from './operation_log_view';
export {
  changedFields,
  displayValue,
  effectiveSource,
  fetchAuditLog,
  type AuditRecord,
} from './audit_records';
