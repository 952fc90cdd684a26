// Importing a project from an Excel workbook: pick a file, look at what it would make, create it.
// The standard format goes into the user's own library; an organisation's offer goes into the
// organisation's library (carried from the user's) and the project is then saved in its cloud.
import { useState } from "react";
import { getLocalDataOwner } from "../../storage/localDataOwner";
import { uploadLocalProject } from "../../cloud/projectUpload";
import { translate, translatePlural } from "../../i18n";
import { createImportedProject, readExcelFile, readFailureMessage, type ExcelFormat, type ReadExcelResult } from "../../librarySync/excelProjectImport";
import { errorMessage } from "../../platform/errorMessage";
import { pickFiles } from "../../platform/fileBridge";
import { OFFER_SHEET_NAME, PRICE_LIST_SHEET_NAME } from "../../utils/organizationImporters";
import { STANDARD_SHEET_NAME, writeStandardWorkbookTemplate } from "../../utils/standardExcelImport";
import { useFileDropZone } from "../useFileDropZone";
import { Message, Modal } from "./organizationParts";
import "./templateDialogs.css";

export interface ExcelImportDialogProps {
  format: ExcelFormat;
  /** The signed-in user. */
  userId: string;
  /** The organisation of an offer import (its page). */
  organization?: { id: string; name: string } | null;
  /**
   * The project exists and should open. `notice` is set when an offer's project stayed local
   * because the cloud save failed; the page shows it instead of opening.
   */
  onImported(result: ImportedProject): void;
  onClose(): void;
}

export interface ImportedProject {
  projectId: string;
  /** The cloud project an offer's project was saved as. */
  cloudProjectId: string | null;
  notice: string | null;
}

type Step = { kind: "pick"; reading: string | null } | { kind: "preview"; read: ReadExcelResult } | { kind: "importing"; read: ReadExcelResult };

function categoryLabel(category: string): string {
  switch (category) {
    case "networking":
      return translate("Rete");
    case "av":
      return translate("Audio/Video");
    case "home-automation":
      return translate("Home Automation");
    case "security":
      return translate("Security");
    case "communications":
      return translate("Comunicazioni");
    default:
      return translate("Personalizzati");
  }
}

const withoutFinalStops = (text: string) => text.replace(/\.+$/, "");

export function ExcelImportDialog({ format, userId, organization = null, onImported, onClose }: ExcelImportDialogProps) {
  const [step, setStep] = useState<Step>({ kind: "pick", reading: null });
  const [name, setName] = useState("");
  const [error, setError] = useState<string | null>(null);
  const offer = format === "offer";

  const read = async (file: File) => {
    setError(null);
    setStep({ kind: "pick", reading: offer ? translate("Lettura dei codici prodotto dell'organizzazione...") : translate("Caricamento…") });
    try {
      const result = await readExcelFile(new Uint8Array(await file.arrayBuffer()), { format, organizationId: organization?.id ?? null });
      setName(file.name.replace(/\.[^.]*$/, ""));
      setStep({ kind: "preview", read: result });
    } catch (cause) {
      setError(readFailureMessage(cause));
      setStep({ kind: "pick", reading: null });
    }
  };

  const drop = useFileDropZone({
    extensions: ["xlsx"],
    onFile: (file) => void read(file),
    onReject: () => setError(translate("Formato non supportato: serve un file Excel .xlsx.")),
    disabled: step.kind !== "pick" || step.reading !== null,
  });

  const choose = async () => {
    const file = await pickFiles({ accept: ".xlsx", extensions: ["xlsx"] });
    if (file && !Array.isArray(file)) {
      if (!/\.xlsx$/i.test(file.name)) setError(translate("Formato non supportato: serve un file Excel .xlsx."));
      else void read(file);
    }
  };

  const create = async (result: ReadExcelResult) => {
    setError(null);
    setStep({ kind: "importing", read: result });
    let projectId: string;
    const destScope = offer ? (organization ? `org:${organization.id}` : null) : userId ? `acct:${userId}` : null;
    try {
      projectId = await createImportedProject({
        plan: result.plan,
        name,
        destScope,
        carryFrom: offer && userId ? `acct:${userId}` : null,
      });
    } catch (cause) {
      setError(errorMessage(cause, translate("Importazione non riuscita.")));
      setStep({ kind: "preview", read: result });
      return;
    }
    if (!offer || !organization) {
      onImported({ projectId, cloudProjectId: null, notice: null });
      return;
    }
    try {
      const cloud = await uploadLocalProject(projectId, name.trim() || translate("Progetto importato"), organization.id, null, userId);
      onImported({ projectId, cloudProjectId: cloud.id, notice: null });
    } catch (cause) {
      const reason = withoutFinalStops(errorMessage(cause, "")) || translate("salvataggio cloud non riuscito");
      onImported({
        projectId,
        cloudProjectId: null,
        notice: translate(
          "Progetto importato in locale ma non salvato in \"{0}\": {1}. Lo trovi nell'elenco Progetti (locali) del menu laterale: usa \"Salva nel cloud\" per riprovare.",
          [organization.name, reason],
        ),
      });
    }
  };

  const title = offer ? translate("Importa offerta Brovilane") : translate("Importa progetto da Excel");

  return (
    <Modal title={title} role="excel-import" onClose={onClose}>
      <div className="template-dialog excel-import" data-step={step.kind}>
        {step.kind === "pick" && (
          <>
            {offer ? (
              <p>
                {translate(
                  "Seleziona il file Excel dell'offerta. Il foglio \"{0}\" verrà usato per costruire zone e dispositivi del nuovo progetto; il foglio \"{1}\" (se presente) per completare i codici prodotto non ancora in libreria.",
                  [OFFER_SHEET_NAME, PRICE_LIST_SHEET_NAME],
                )}
              </p>
            ) : (
              <p>
                {translate("Compila il modello standard (un foglio \"{0}\", una riga per dispositivo) e caricalo qui.", [STANDARD_SHEET_NAME])}{" "}
                <button type="button" className="link" data-role="download-excel-template" onClick={() => void writeStandardWorkbookTemplate().catch((cause: unknown) => setError(errorMessage(cause)))}>
                  {translate("📥 Scarica modello")}
                </button>
              </p>
            )}
            <button
              type="button"
              className={`excel-drop${drop.isOver ? " over" : ""}`}
              data-role="excel-drop"
              disabled={step.reading !== null}
              onClick={() => void choose()}
              {...drop.dropProps}
            >
              {step.reading ?? (drop.isOver ? translate("Rilascia il file per importarlo") : translate("Trascina qui un file .xlsx, oppure clicca per scegliere"))}
            </button>
          </>
        )}
        {step.kind !== "pick" && <Preview read={step.read} name={name} onName={setName} />}
        {step.kind === "importing" && (
          <p className="template-note" role="status">
            {offer && organization
              ? translate("Creazione del progetto e salvataggio in \"{0}\"...", [organization.name])
              : translate("Creazione progetto in corso...")}
          </p>
        )}
        <Message text={error} />
        <div className="section-buttons">
          {step.kind !== "pick" && (
            <button type="button" className="primary" data-role="excel-create" disabled={step.kind === "importing"} onClick={() => void create(step.read)}>
              {translate("Crea progetto")}
            </button>
          )}
          <button type="button" disabled={step.kind === "importing"} onClick={onClose}>
            {translate("Annulla")}
          </button>
        </div>
      </div>
    </Modal>
  );
}

function Preview({ read, name, onName }: { read: ReadExcelResult; name: string; onName(name: string): void }) {
  const { plan, codeIndex } = read;
  const devices = plan.deviceInstances.length;
  const known = plan.deviceInstances.filter((device) => !device.isNew).length;
  const perZone = new Map<string, number>();
  for (const device of plan.deviceInstances) perZone.set(`${device.zone}|${device.floor}`, (perZone.get(`${device.zone}|${device.floor}`) ?? 0) + 1);
  return (
    <div className="excel-preview" data-role="excel-preview">
      <label className="org-field">
        <span>{translate("Nome progetto")}</span>
        <input value={name} data-role="excel-project-name" onChange={(event) => onName(event.target.value)} />
      </label>
      <p data-role="excel-summary">
        {translatePlural(plan.newZones.length, "{n} zona,", "{n} zone,")} {translatePlural(devices, "{n} dispositivo", "{n} dispositivi")}{" "}
        {translate("({n} già in libreria)", { n: known })}
        {plan.newDeviceTypes.length > 0 && <> · {translatePlural(plan.newDeviceTypes.length, "{n} nuovo codice prodotto da creare", "{n} nuovi codici prodotto da creare")}</>}
      </p>
      {codeIndex !== null && codeIndex.size === 0 && (
        <p className="template-note">{translate("L'organizzazione non ha ancora codici prodotto in libreria: nessun dispositivo del file può essere abbinato.")}</p>
      )}
      {plan.newZones.length > 0 && (
        <table className="excel-table" data-role="excel-zones">
          <caption>{translate("Zone")}</caption>
          <tbody>
            {plan.newZones.map((zone) => (
              <tr key={`${zone.name}|${zone.floor}`}>
                <td>{zone.name}</td>
                <td>{zone.floor}</td>
                <td>{zone.code}</td>
                <td>{translate("{0} disp.", [String(perZone.get(`${zone.name}|${zone.floor}`) ?? 0)])}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {plan.newDeviceTypes.length > 0 && (
        <table className="excel-table" data-role="excel-new-types">
          <caption>{translate("Nuovi tipi dispositivo (nessuna porta predefinita — aggiungibili in seguito)")}</caption>
          <tbody>
            {plan.newDeviceTypes.map((type) => (
              <tr key={type.id}>
                <td>{type.partNumber}</td>
                <td>{type.name}</td>
                <td>{categoryLabel(type.category ?? "custom")}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}

export interface OfferImportCardProps {
  organization: { id: string; name: string };
  /** Opens the local copy of a cloud project; answers why it could not, or null. */
  onOpenCloudProject(cloudProjectId: string): Promise<string | null>;
}

/** The organisation page's card for the firm's offer workbooks (owners and administrators). */
export function OfferImportCard({ organization, onOpenCloudProject }: OfferImportCardProps) {
  const [open, setOpen] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const userId = getLocalDataOwner();
  const imported = async (result: ImportedProject) => {
    setOpen(false);
    if (result.notice !== null || result.cloudProjectId === null) {
      setNotice(result.notice);
      return;
    }
    setNotice(await onOpenCloudProject(result.cloudProjectId));
  };
  return (
    <section className="section-card" data-role="offer-import">
      <h2>{translate("Importa offerta Brovilane")}</h2>
      <div className="section-buttons">
        <button type="button" data-role="offer-import-open" disabled={userId === null} onClick={() => setOpen(true)}>
          {translate("Importa da Excel")}
        </button>
      </div>
      <Message text={notice} />
      {open && userId !== null && (
        <ExcelImportDialog format="offer" userId={userId} organization={organization} onImported={(result) => void imported(result)} onClose={() => setOpen(false)} />
      )}
    </section>
  );
}
