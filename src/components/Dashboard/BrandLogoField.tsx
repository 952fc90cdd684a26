// A brand logo with its upload: the logo in a small white square, "Non disponibile offline" when it
// is set but cannot be had, else "Nessuno"; unless read-only, upload into the scope and removal.
import { useState } from "react";
import { uploadBrandLogo } from "../../cloud/brandLogos";
import { translate } from "../../i18n";
import { errorMessage } from "../../platform/errorMessage";
import { pickFiles } from "../../platform/fileBridge";
import { useBrandLogo } from "./useBrandLogo";
import "./sections.css";
import "./organizations.css";

export interface BrandLogoFieldProps {
  title: string;
  /** "org:<id>" or "client:<id>": where an upload goes. */
  scopeKey: string;
  assetId: string | null;
  onChange(assetId: string | null): void;
  readOnly?: boolean;
}

export function BrandLogoField({ title, scopeKey, assetId, onChange, readOnly = false }: BrandLogoFieldProps) {
  const logo = useBrandLogo(assetId);
  const [uploading, setUploading] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const upload = async () => {
    const file = await pickFiles({ accept: "image/png,image/jpeg,.png,.jpg,.jpeg", extensions: ["png", "jpg", "jpeg"] });
    if (!file) return;
    setUploading(true);
    setError(null);
    try {
      onChange((await uploadBrandLogo(scopeKey, file)).assetId);
    } catch (cause) {
      setError(errorMessage(cause, translate("Caricamento non riuscito.")));
    } finally {
      setUploading(false);
    }
  };

  return (
    <div className="brand-logo-field" data-role="brand-logo" data-status={logo.status}>
      <span className="brand-logo-title">{title}</span>
      <div className="brand-logo-square">
        {logo.status === "ready" && logo.url ? (
          <img src={logo.url} alt={title} />
        ) : logo.status === "loading" ? null : (
          <span className="section-muted">{assetId ? translate("Non disponibile offline") : translate("Nessuno")}</span>
        )}
      </div>
      {!readOnly && (
        <div className="section-buttons">
          <button type="button" data-role="upload-logo" disabled={uploading} onClick={() => void upload()}>
            {uploading ? translate("Caricamento...") : translate("Carica logo")}
          </button>
          {assetId && (
            <button type="button" disabled={uploading} onClick={() => onChange(null)}>
              {translate("Rimuovi logo")}
            </button>
          )}
        </div>
      )}
      {error && (
        <p className="form-error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
