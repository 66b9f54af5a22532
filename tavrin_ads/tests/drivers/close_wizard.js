// Plays an operator who starts a campaign in the creation wizard and then closes the window: opens
// the SP workbench, picks the demo's US account, opens "Create campaign" and types a name (unsaved
// work). When the leave dialog appears it reports the dialog's heading and presses "Discard and
// leave". Each step is reported through the page title; names are matched in both languages.
(function () {
  const CAMPAIGNS = ['广告管理', 'Campaign management'];
  const ACCOUNT_LABEL = ['广告账户', 'Ad account'];
  const ACCOUNT = 'Northwind Home Ads';
  const CREATE = ['创建广告活动', 'Create campaign'];
  const NAME_LABEL = ['广告活动名称', 'Campaign name'];
  const DISCARD = ['放弃并离开', 'Discard and leave'];

  const visible = (element) => element.getClientRects().length > 0;
  const text = (element) => (element.textContent || '').trim();
  const enabled = (button) => !button.disabled && button.getAttribute('data-disabled') === null;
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
  // Titles set in quick succession may reach the host as the last one only: a round trip through
  // the bridge after each title makes sure the host saw it before the next step.
  const report = async (title) => {
    document.title = title;
    await window.__TAVRIN__.invoke('plugin:event|emit', {
      event: 'tavrin-test-step',
      payload: title,
    });
  };

  const panel = () => [...document.querySelectorAll('[data-tab-panel]')].find(visible);
  const labelled = (root, names) => {
    const label = [...root.querySelectorAll('label')].find((l) => names.includes(text(l)));
    return label && label.htmlFor ? document.getElementById(label.htmlFor) : null;
  };
  const button = (root, names) =>
    [...root.querySelectorAll('button')].find(
      (b) => names.includes(text(b)) && visible(b) && enabled(b),
    );
  const railButton = () =>
    [...document.querySelectorAll('nav button')].find(
      (b) => CAMPAIGNS.includes(b.getAttribute('aria-label')) && visible(b),
    );
  const accountOption = () =>
    [...document.querySelectorAll('[role="option"]')].find(
      (o) => text(o) === ACCOUNT && visible(o),
    );
  const type = (input, value) => {
    // React watches the value through the element's own setter.
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const leaveDialog = () => {
    const dialog = [...document.querySelectorAll('[role="dialog"]')].find(
      (d) => visible(d) && button(d, DISCARD),
    );
    return dialog || null;
  };

  (async () => {
    if (!window.__TAVRIN__) {
      document.title = 'driver:no-bridge';
      return;
    }
    try {
      (await until(railButton, 120000)).click();
      await report('driver:workbench-opened');
      // The account list loads after the workbench shows: wait until the choice is enabled,
      // and open it again while no option shows (a click before it was ready opens nothing).
      const account = await until(() => {
        const shown = panel();
        const inputs = shown ? [...shown.querySelectorAll('input[aria-label]')] : [];
        const input = inputs.find(
          (i) => ACCOUNT_LABEL.includes(i.getAttribute('aria-label')) && visible(i),
        );
        return input && !input.disabled ? input : null;
      }, 120000);
      let openedAt = 0;
      const option = await until(() => {
        const found = accountOption();
        if (!found && Date.now() - openedAt > 2000) {
          account.click();
          openedAt = Date.now();
        }
        return found;
      }, 60000);
      option.click();
      await report('driver:account-chosen');
      (await until(() => panel() && button(panel(), CREATE), 60000)).click();
      const name = await until(() => panel() && labelled(panel(), NAME_LABEL), 60000);
      type(name, 'Unsaved idea');
      await report('driver:wizard-edited');

      const dialog = await until(leaveDialog, 120000);
      const heading = dialog.querySelector('h2, h3, h4');
      await report(`driver:leave-dialog:${heading ? text(heading) : ''}`);
      button(dialog, DISCARD).click();
    } catch (error) {
      document.title = `driver:failed:${error}`;
    }
  })();
})();
