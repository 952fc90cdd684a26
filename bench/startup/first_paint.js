// Injected at document end into the page under measurement: reports once the page's content has
// reached a frame (two animation frames after the application root has children, or at once for a
// page without one).
(() => {
  const report = () => window.webkit.messageHandlers.zuntaTest.postMessage({ painted: performance.now() });
  const afterNextFrame = () => requestAnimationFrame(() => requestAnimationFrame(report));
  const root = document.getElementById("root");
  if (!root || root.childElementCount > 0) return afterNextFrame();
  new MutationObserver((_, observer) => {
    if (root.childElementCount === 0) return;
    observer.disconnect();
    afterNextFrame();
  }).observe(root, { childList: true });
})();
