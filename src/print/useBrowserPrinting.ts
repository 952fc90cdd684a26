// Whether the browser is printing the page: print-only pages render from `beforeprint`, at once,
// so the print sees them, until `afterprint`.
import { useEffect, useState } from "react";
import { flushSync } from "react-dom";

/** True while the browser prints the page (between `beforeprint` and `afterprint`). */
export function useBrowserPrinting(): boolean {
  const [printing, setPrinting] = useState(false);
  useEffect(() => {
    // Rendered synchronously as printing starts, so the print sees the pages.
    const before = () => flushSync(() => setPrinting(true));
    const after = () => setPrinting(false);
    window.addEventListener("beforeprint", before);
    window.addEventListener("afterprint", after);
    return () => {
      window.removeEventListener("beforeprint", before);
      window.removeEventListener("afterprint", after);
    };
  }, []);
  return printing;
}
