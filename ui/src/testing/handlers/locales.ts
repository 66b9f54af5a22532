/// <reference types="node" />
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { http, HttpResponse } from 'msw';

/** The shipped locale files, on disk beside the sources. */
export const LOCALES_DIR = resolve(__dirname, '../../../public/locales');

export function readLocaleFile(lng: string, ns: string): Record<string, unknown> | null {
  if (!/^[A-Za-z-]+$/.test(lng) || !/^[A-Za-z]+$/.test(ns)) return null;
  try {
    return JSON.parse(readFileSync(resolve(LOCALES_DIR, lng, `${ns}.json`), 'utf8')) as Record<
      string,
      unknown
    >;
  } catch {
    return null;
  }
}

/** Serves "/locales/<lng>/<ns>.json" from the shipped files, as the host's asset table does. */
export const localeHandlers = [
  http.get('*/locales/:lng/:ns', ({ params }) => {
    const lng = String(params.lng);
    const ns = String(params.ns).replace(/\.json$/, '');
    const body = readLocaleFile(lng, ns);
    return body ? HttpResponse.json(body) : new HttpResponse(null, { status: 404 });
  }),
];
