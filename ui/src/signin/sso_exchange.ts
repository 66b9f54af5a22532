import { PRODUCT_ID, type SignInAnswer } from '../auth';
import { asAnswer, failureMessage } from './sign_in_answer';

export type ExchangeOutcome = { ok: true; answer: SignInAnswer } | { ok: false; message: string };

// One exchange per ticket for the life of the document: a result link seen again (its event,
// then the host queue after the remount) reuses the first exchange instead of spending the
// ticket twice.
const exchanges = new Map<string, Promise<ExchangeOutcome>>();

async function exchange(apiBase: string, ticket: string): Promise<ExchangeOutcome> {
  let response: Response;
  try {
    response = await fetch(`${apiBase}/auth/sso/exchange`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ ticket, productId: PRODUCT_ID }),
      credentials: 'include',
    });
  } catch (error) {
    return { ok: false, message: error instanceof Error ? error.message : String(error) };
  }
  if (!response.ok) {
    const body = await response.text().catch(() => '');
    return { ok: false, message: failureMessage(body) ?? `HTTP ${response.status}` };
  }
  try {
    return { ok: true, answer: asAnswer(await response.json()) };
  } catch (error) {
    return { ok: false, message: error instanceof Error ? error.message : String(error) };
  }
}

export function exchangeTicket(apiBase: string, ticket: string): Promise<ExchangeOutcome> {
  let pending = exchanges.get(ticket);
  if (!pending) {
    pending = exchange(apiBase, ticket);
    exchanges.set(ticket, pending);
  }
  return pending;
}
