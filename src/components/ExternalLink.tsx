import { useState, type AnchorHTMLAttributes, type MouseEvent } from "react";
import { translate } from "../i18n";
import { openExternalLink } from "../platform/externalLinks";
import { isDesktop } from "../platform/runtimeInfo";

export interface ExternalLinkProps extends Omit<AnchorHTMLAttributes<HTMLAnchorElement>, "href" | "target" | "rel"> {
  href: string;
  onOpenFailed?: (href: string) => void;
}

/** A link out of the application: the browser follows it; the desktop build opens it in the system. */
export function ExternalLink({ href, onOpenFailed, onClick, children, ...anchor }: ExternalLinkProps) {
  const [failed, setFailed] = useState(false);

  const open = (event: MouseEvent<HTMLAnchorElement>) => {
    onClick?.(event);
    if (event.defaultPrevented) return;
    const desktop = isDesktop();
    // Decided before anything is awaited: the shell's own link handler opens every _blank click
    // whose default is still allowed once this handler returns, which would open the link twice.
    if (desktop) event.preventDefault();
    void openExternalLink(href, { isDesktop: () => desktop }).then((result) => {
      setFailed(!result.ok);
      if (!result.ok) onOpenFailed?.(href);
    });
  };

  return (
    <>
      <a {...anchor} href={href} target="_blank" rel="noreferrer" onClick={open}>
        {children}
      </a>
      {failed && (
        <span className="external-link-failed" role="alert">
          {translate("Non è stato possibile aprire il link. Copia l’indirizzo e aprilo nel browser.")}
        </span>
      )}
    </>
  );
}
