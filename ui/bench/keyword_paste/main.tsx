import '@mantine/core/styles.css';
import { MantineProvider } from '@mantine/core';
import i18next from 'i18next';
import { StrictMode, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { I18nextProvider, initReactI18next } from 'react-i18next';
import {
  KeywordListInput,
  parseKeywordList,
  useKeywordList,
} from '../../src/components/creation_inputs';
import creation from '../../public/locales/en-US/creation.json';

/** What the runner calls: paste a text and report when its feedback is on screen. */
export interface PasteResult {
  /** From the paste until the count of the new text is shown. */
  feedbackMs: number;
  /** The longest main-thread task meanwhile: what the user feels as a freeze. */
  longestTaskMs: number;
}

declare global {
  interface Window {
    paste?: (text: string, expectedCount: string) => Promise<PasteResult>;
    parseMs?: (text: string) => number;
  }
}

void i18next.use(initReactI18next).init({
  lng: 'en-US',
  resources: { 'en-US': { creation } },
  interpolation: { escapeValue: false },
});

function Host() {
  const [text, setText] = useState('');
  const parsed = useKeywordList(text, { defaultMatch: 'EXACT', defaultBid: '0.50' });
  return <KeywordListInput text={text} onTextChange={setText} parsed={parsed} />;
}

/** The parse alone, without rendering, for comparison. */
window.parseMs = (text) => {
  const start = performance.now();
  parseKeywordList(text, { defaultMatch: 'EXACT', defaultBid: '0.50' });
  return performance.now() - start;
};

window.paste = (text, expectedCount) =>
  new Promise((resolve) => {
    const area = document.querySelector('textarea') as HTMLTextAreaElement;
    let longest = 0;
    const tasks = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) longest = Math.max(longest, entry.duration);
    });
    tasks.observe({ type: 'longtask', buffered: false });
    const start = performance.now();
    // The value setter React listens through, then the input event a real paste fires.
    const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')?.set;
    setValue?.call(area, text);
    area.dispatchEvent(new Event('input', { bubbles: true }));
    const check = () => {
      if (document.body.textContent?.includes(expectedCount)) {
        const feedbackMs = performance.now() - start;
        // Long tasks are reported after they end; give the observer a frame.
        requestAnimationFrame(() =>
          setTimeout(() => {
            tasks.disconnect();
            resolve({ feedbackMs, longestTaskMs: longest });
          }, 50),
        );
      } else requestAnimationFrame(check);
    };
    check();
  });

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <I18nextProvider i18n={i18next}>
      <MantineProvider>
        <Host />
      </MantineProvider>
    </I18nextProvider>
  </StrictMode>,
);
