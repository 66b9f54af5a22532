import { setupServer } from 'msw/node';
import { localeHandlers } from './handlers/locales';

/** One MSW server for every unit test; tests add their own handlers with `server.use`. */
export const server = setupServer(...localeHandlers);
