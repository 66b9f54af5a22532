// Plays an operator on the accounts page: opens it from the navigation rail once signed in and
// presses "Authorize shop" on a shop with a linked browser; reports each step through the page
// title. Names are matched in both interface languages.
(function () {
  const ACCOUNTS = ['账户与连接', 'Accounts & connections'];
  const TABLE = ['店铺广告连接', 'Shop advertising connections'];
  const AUTHORIZE = ['授权店铺', 'Authorize shop'];
  const SHOP = 'Maple & Pine Kitchen JP';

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

  const railButton = () =>
    [...document.querySelectorAll('nav button')].find(
      (b) => ACCOUNTS.includes(b.getAttribute('aria-label')) && visible(b),
    );
  const authorizeButton = () => {
    const table = [...document.querySelectorAll('table')].find(
      (t) => TABLE.includes(t.getAttribute('aria-label')) && visible(t),
    );
    if (!table) return null;
    const row = [...table.querySelectorAll('tr')].find((r) =>
      [...r.querySelectorAll('*')].some((cell) => text(cell) === SHOP),
    );
    if (!row) return null;
    return [...row.querySelectorAll('button')].find(
      (b) => AUTHORIZE.includes(text(b)) && !b.disabled && b.getAttribute('data-disabled') === null,
    );
  };

  (async () => {
    try {
      (await until(railButton, 120000)).click();
      document.title = 'driver:accounts-opened';
      (await until(authorizeButton, 60000)).click();
      document.title = 'driver:authorize-pressed';
      const heading = await until(() => {
        const dialog = document.querySelector('[role="dialog"]');
        const title = dialog && dialog.querySelector('h2, h3, h4');
        return title && text(title);
      }, 30000);
      document.title = `driver:dialog:${heading}`;
    } catch (error) {
      document.title = `driver:failed:${error}`;
    }
  })();
})();
