import '@testing-library/jest-dom/vitest';
import { configure } from '@testing-library/react';
import './jsdom_polyfills';
import { server } from './msw_server';

// On a small shared CI machine a render after a mocked answer can take seconds; the default
// one-second wait would fail a test that is only slow. A test that never settles still fails.
configure({ asyncUtilTimeout: 10_000 });

beforeAll(() => server.listen({ onUnhandledRequest: 'error' }));
afterEach(() => {
  server.resetHandlers();
  localStorage.clear();
  sessionStorage.clear();
});
afterAll(() => server.close());
