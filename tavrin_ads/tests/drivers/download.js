// Exports the same file name twice as a page does (a blob behind an anchor with a download
// attribute), the second after the first was saved, and reports both outcomes the host announces
// in one page title (titles set in quick succession may reach the host as the last one only).
(function () {
  if (!window.__TAVRIN__) {
    document.title = 'download:no-bridge';
    return;
  }
  const finished = () =>
    new Promise((resolve) => {
      const unlisten = window.__TAVRIN__.listen('tavrin-download-finished', (event) => {
        unlisten();
        resolve(event.payload);
      });
    });
  const save = (name, text) => {
    const url = URL.createObjectURL(new Blob([text], { type: 'text/csv;charset=utf-8' }));
    const anchor = document.createElement('a');
    anchor.href = url;
    anchor.download = name;
    document.body.appendChild(anchor);
    anchor.click();
    anchor.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  };
  const describe = (outcome) =>
    outcome.saved ? `saved:${outcome.fileName}` : `failed:${outcome.fileName}:${outcome.message}`;
  (async () => {
    const first = finished();
    save('report.csv', '\ufeffCampaign,Spend\r\n\'=SUM(A1),12.50\r\n"Kitchen ""Pro""",表\r\n');
    const outcomes = [describe(await first)];
    const second = finished();
    save('report.csv', '\ufeffCampaign,Spend\r\nsecond,1\r\n');
    outcomes.push(describe(await second));
    document.title = `download:${outcomes.join('|')}`;
  })();
})();
