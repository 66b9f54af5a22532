// Where the end-to-end tests find the sandbox service and its demo data.
export const SANDBOX_PORT = 4200;
export const UI_PORT = 4173;
export const SANDBOX_ORIGIN = `http://127.0.0.1:${SANDBOX_PORT}`;
