// First: the host learns that the bundle started, before the rest of it is evaluated.
import './host/start_mark';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { initI18n } from './i18n';
import { AppRoot } from './shell/app_root';
import { applyProductTheme } from './shell/theme';

// Start-up: the product theme first, so even the first frame has the product's colours; the
// translations load while the stack renders its loading screen.
applyProductTheme();
const translations = initI18n();
const mount = document.getElementById('root');
if (mount) {
  createRoot(mount).render(
    <StrictMode>
      <AppRoot translations={translations} />
    </StrictMode>,
  );
}
