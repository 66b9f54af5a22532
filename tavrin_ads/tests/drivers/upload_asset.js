// Plays an operator who uploads an image into the asset library in the real window: opens the
// library from the rail, picks the demo's US account, opens "Upload asset", picks the first brand,
// chooses a small PNG and uploads it to the sandbox's HTTPS storage. Reports the dialog's status
// line (or its alert) through the page title. Names are matched in both languages.
(function () {
  const GROUP = ["创意与品牌", "Creative & brands"];
  const ITEM = ["创意素材", "Creatives"];
  const ACCOUNT_LABEL = ["广告账户", "Ad account"];
  const ACCOUNT = "Northwind Home Ads";
  const UPLOAD = ["上传素材", "Upload asset"];
  const BRAND = ["品牌", "Brand"];
  const CHOOSE = ["选择素材文件", "Choose asset file"];
  const TRANSFER = ["上传文件", "Upload file"];
  // A real 1×1 PNG.
  const PNG =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

  const visible = (element) => element.getClientRects().length > 0;
  const text = (element) => (element.textContent || "").trim();
  const enabled = (button) =>
    !button.disabled && button.getAttribute("data-disabled") === null;
  const until = (find, ms) =>
    new Promise((resolve, reject) => {
      const started = Date.now();
      const tick = () => {
        const found = find();
        if (found) resolve(found);
        else if (Date.now() - started > ms)
          reject(new Error("not found in time"));
        else setTimeout(tick, 100);
      };
      tick();
    });
  // A round trip through the bridge after each title, so the host saw it before the next step.
  const report = async (title) => {
    document.title = title;
    await window.__TAVRIN__.invoke("plugin:event|emit", {
      event: "tavrin-test-step",
      payload: title,
    });
  };

  const panel = () =>
    [...document.querySelectorAll("[data-tab-panel]")].find(visible);
  const button = (root, names) =>
    [...root.querySelectorAll("button")].find(
      (b) => names.includes(text(b)) && visible(b) && enabled(b),
    );
  const labelled = (root, names) => {
    const label = [...root.querySelectorAll("label")].find((l) =>
      names.includes(text(l)),
    );
    return label && label.htmlFor
      ? document.getElementById(label.htmlFor)
      : null;
  };
  const dialog = () =>
    [...document.querySelectorAll('[role="dialog"]')].find(visible);

  (async () => {
    if (!window.__TAVRIN__) {
      document.title = "driver:no-bridge";
      return;
    }
    try {
      const rail = () =>
        [...document.querySelectorAll("nav button")].find(
          (b) => GROUP.includes(b.getAttribute("aria-label")) && visible(b),
        );
      (await until(rail, 120000)).click();
      const item = () =>
        [...document.querySelectorAll("aside button")].find(
          (b) => ITEM.includes(text(b)) && visible(b),
        );
      (await until(item, 30000)).click();
      await report("driver:library-opened");

      const account = await until(() => {
        const shown = panel();
        const inputs = shown
          ? [...shown.querySelectorAll("input[aria-label]")]
          : [];
        const input = inputs.find(
          (i) =>
            ACCOUNT_LABEL.includes(i.getAttribute("aria-label")) && visible(i),
        );
        return input && !input.disabled ? input : null;
      }, 120000);
      let openedAt = 0;
      const option = await until(() => {
        const found = [...document.querySelectorAll('[role="option"]')].find(
          (o) => text(o) === ACCOUNT && visible(o),
        );
        if (!found && Date.now() - openedAt > 2000) {
          account.click();
          openedAt = Date.now();
        }
        return found;
      }, 60000);
      option.click();
      await report("driver:account-chosen");

      (await until(() => panel() && button(panel(), UPLOAD), 60000)).click();
      const brand = await until(() => {
        const shown = dialog();
        const select = shown && labelled(shown, BRAND);
        return select && select.options.length > 1 ? select : null;
      }, 60000);
      // React watches the value through the element's own setter.
      Object.getOwnPropertyDescriptor(
        HTMLSelectElement.prototype,
        "value",
      ).set.call(brand, brand.options[1].value);
      brand.dispatchEvent(new Event("change", { bubbles: true }));

      const chooser = await until(
        () =>
          dialog() &&
          [...dialog().querySelectorAll('input[type="file"]')].find((i) =>
            CHOOSE.includes(i.getAttribute("aria-label")),
          ),
        30000,
      );
      const bytes = Uint8Array.from(atob(PNG), (c) => c.charCodeAt(0));
      const files = new DataTransfer();
      files.items.add(new File([bytes], "window.png", { type: "image/png" }));
      chooser.files = files.files;
      chooser.dispatchEvent(new Event("change", { bubbles: true }));

      (
        await until(() => dialog() && button(dialog(), TRANSFER), 30000)
      ).click();
      await report("driver:upload-started");
      const outcome = await until(() => {
        const shown = dialog();
        const line =
          shown && shown.querySelector('[role="status"], [role="alert"]');
        const said = line ? text(line) : "";
        // The stage lines come first; wait for the end of the upload or a failure.
        return line &&
          (line.getAttribute("role") === "alert" ||
            said.includes("。") ||
            said.endsWith("."))
          ? `${line.getAttribute("role")}:${said}`
          : null;
      }, 120000);
      await report(`driver:upload:${outcome}`);
    } catch (error) {
      document.title = `driver:failed:${error}`;
    }
  })();
})();
