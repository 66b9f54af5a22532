// Which control moves a rule between simulation and live, enabled and disabled. A live rule is
// never switched on by the plain switch: that goes through the confirmed mode dialog.
import { isLiveRule, type AutomationRule } from '../../api';

export const HOUR_MS = 3_600_000;

/** The service evaluates enabled rules at the start of every hour after the page clock. */
export function nextEvaluationAt(clockMs: number): number {
  return Math.floor(clockMs / HOUR_MS) * HOUR_MS + HOUR_MS;
}

export interface ModeProposal {
  mode: 'live' | 'dry_run';
  isEnabled: boolean;
}

/** Live proposes simulation keeping the switch as it is; simulation proposes enabled live. */
export function modeProposal(rule: AutomationRule): ModeProposal {
  return isLiveRule(rule)
    ? { mode: 'dry_run', isEnabled: rule.isEnabled === true }
    : { mode: 'live', isEnabled: true };
}

/** Only rules of the current version can change their execution mode. */
export const canChangeMode = (rule: AutomationRule) => rule.action?.params?.version === 2;

/** Only a disabled rule can be edited. */
export const canEdit = (rule: AutomationRule) => rule.isEnabled !== true;

export type SwitchStep =
  { kind: 'modeDialog'; proposal: ModeProposal } | { kind: 'send'; isEnabled: boolean };

/** What turning the enable switch to `next` does. */
export function enableSwitchStep(rule: AutomationRule, next: boolean): SwitchStep {
  if (next && isLiveRule(rule))
    return { kind: 'modeDialog', proposal: { mode: 'live', isEnabled: true } };
  return { kind: 'send', isEnabled: next };
}
