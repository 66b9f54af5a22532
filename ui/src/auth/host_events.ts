import { HOST_EVENTS, listen } from '../host';

/** Runs `onChange` whenever the host reports a change of the shared session or identity. */
export function listenToSessionEvents(onChange: () => void): () => void {
  const stops = [
    listen(HOST_EVENTS.sessionChanged, onChange),
    listen(HOST_EVENTS.identityChanged, onChange),
  ];
  return () => stops.forEach((stop) => stop());
}
