export { LeaveDialog, type LeaveDialogProps } from './leave_dialog';
export { useLeaveGuard, type LeaveGuard } from './use_leave_guard';
