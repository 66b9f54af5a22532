export const LOADING_TEXT = '加载中...';

/** Full-window screen shown while the translations are fetched. */
export function LoadingScreen() {
  return (
    <div className="tavrin-loading-screen" role="status">
      {LOADING_TEXT}
    </div>
  );
}
