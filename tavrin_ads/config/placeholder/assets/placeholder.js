// Shows whether the host bridge is present, which is all a build without the UI can tell.
const status = document.getElementById('status');
if (status && window.__TAVRIN__) {
  status.dataset.bridge = 'present';
}
