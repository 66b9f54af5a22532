export {
  isConfirmed,
  needsVerification,
  outcomeKind,
  readBulkResult,
  readItemOutcome,
  type BulkResult,
  type ItemOutcome,
  type ItemStatus,
  type OutcomeKind,
} from './item_outcome';
export { OutcomeBadge, OutcomeList } from './outcome_list';
