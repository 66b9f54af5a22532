export { MetricChip } from './metric_chip';
