/** The message of whatever a failed promise rejected with, shown to the user unchanged. */
export function errorMessage(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === 'string' ? error : String(error);
}
