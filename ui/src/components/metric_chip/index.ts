export { Chip, MutedText, type ChipColor } from './chip';
export { MetricChip } from './metric_chip';
