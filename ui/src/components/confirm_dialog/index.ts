export { ConfirmDialog, type ConfirmDialogProps } from './confirm_dialog';
export { ConfirmFooter, useConfirmTick, type ConfirmFooterProps } from './confirm_footer';
