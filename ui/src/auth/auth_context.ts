import { createContext, useContext } from 'react';
import type { Credentials } from './password_sign_in';
import { AUTH_MESSAGES } from './messages';
import type { SignOutOptions } from './token_store';
import type { TokenRecord } from './token_record';

export interface AuthState {
  isAuthenticated: boolean;
  /** True until the first synchronisation after mount has finished. */
  isLoading: boolean;
  tokens: TokenRecord | null;
  displayName: string;
  /** Message of the last failed sign-in. */
  error: string | null;
  /** Password sign-in; rejects with the message to show (also kept in `error`). */
  login(credentials: Credentials): Promise<void>;
  /** Re-reads the storage into this state. */
  sync(): void;
  /** Signs out; to the sign-in screen unless a destination is given (null: stay). */
  logout(options?: SignOutOptions): Promise<void>;
}

export const AuthContext = createContext<AuthState | null>(null);

export function useAuth(): AuthState {
  const state = useContext(AuthContext);
  if (!state) throw new Error(AUTH_MESSAGES.useAuthOutside);
  return state;
}
