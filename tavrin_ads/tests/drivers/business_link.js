// Watches for business links: reports the sign-in screen, a route kept for after sign-in, the
// signed-in workspace, then the business tab with its source context and the account (or the
// overview heading) it shows. Steps are reported through the page title; names are matched in
// both interface languages.
(function () {
  const BUSINESS_TAB = ['经营概览', 'Business overview'];
  const ACCOUNT = ['广告账户', 'Ad account'];
  const KEPT = 'ads-business-destination';

  const visible = (element) => element.getClientRects().length > 0;
  const text = (element) => (element.textContent || '').trim();
  const until = (find, ms) =>
    new Promise((resolve, reject) => {
      const started = Date.now();
      const tick = () => {
        const found = find();
        if (found) resolve(found);
        else if (Date.now() - started > ms) reject(new Error('not found in time'));
        else setTimeout(tick, 100);
      };
      tick();
    });

  const workspace = () => document.querySelector('[role="tablist"]');
  const signInScreen = () => !workspace() && document.querySelector('input[type="password"]');
  const businessTab = () =>
    [...document.querySelectorAll('[role="tab"]')].find(
      (tab) => BUSINESS_TAB.includes(text(tab)) && tab.getAttribute('aria-selected') === 'true',
    );
  const panel = () => [...document.querySelectorAll('[data-tab-panel]')].find(visible);
  const shown = () => {
    const current = panel();
    if (!current) return null;
    const account = [...current.querySelectorAll('input')].find(
      (input) => ACCOUNT.includes(input.getAttribute('aria-label')) && input.value,
    );
    const heading = current.querySelector('h2');
    const shows = account ? `account=${account.value}` : heading ? `heading=${text(heading)}` : '';
    if (!shows) return null;
    const context = [...current.querySelectorAll('li')].map(text).join('|');
    return `${context}|${shows}`;
  };

  (async () => {
    try {
      if (await until(() => workspace() || signInScreen(), 120000).then(() => !workspace())) {
        document.title = 'driver:sign-in-screen';
        // A sign-in under way (a handoff) may end this screen before any link arrives.
        await until(() => sessionStorage.getItem(KEPT) || workspace(), 120000);
        const kept = sessionStorage.getItem(KEPT);
        if (kept) document.title = `driver:kept:${kept}`;
      }
      await until(workspace, 120000);
      document.title = 'driver:workspace';
      await until(businessTab, 120000);
      document.title = 'driver:business-tab';
      document.title = `driver:business:${await until(shown, 60000)}`;
    } catch (error) {
      document.title = `driver:failed:${error}`;
    }
  })();
})();
