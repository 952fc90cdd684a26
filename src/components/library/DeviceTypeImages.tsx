// "Immagini prodotto": the front and rear photos of a library type, their upload and removal, and
// the placing of the type's ports on the rear photo. Works over a read and a write of the type's
// `images`; the photos themselves go to the library's image service.
import { useRef, useState, type MouseEvent } from "react";
import { translate } from "../../i18n";
import { normalizeLibraryImages, type ImagePortPosition, type ImageSlot, type LibraryImages } from "../../library/deviceImages";
import { getLocalDataOwner } from "../../storage/localDataOwner";
import { getLibraryImageStore } from "../../librarySync/libraryImageStore";
import { libraryImagesEditor, uploadLibraryImage } from "../../librarySync/imagesEditor";
import { prepareLibraryImage } from "../../librarySync/prepareImage";
import { userLibrary } from "../../librarySync/userLibrary";
import { clickedPoint, nextUnplaced, placedOf, placePort, type PlacedPort } from "./rearPlacement";
import { useLibraryImage } from "./useLibraryImage";
import { useLibraryVersion } from "../useLibrary";
import "./library.css";

export interface DeviceTypeImagesProps {
  ports: readonly PlacedPort[];
  readImages(): unknown;
  writeImages(images: LibraryImages | undefined): void;
}

const errorText = (error: unknown) => (error instanceof Error && error.message ? error.message : translate("Errore imprevisto."));

export function DeviceTypeImages({ ports, readImages, writeImages }: DeviceTypeImagesProps) {
  useLibraryVersion();
  const scope = userLibrary.getScope();
  const images = normalizeLibraryImages(readImages());
  const editor = libraryImagesEditor(readImages, writeImages);
  const [busy, setBusy] = useState<ImageSlot | null>(null);
  const [error, setError] = useState<string | null>(null);

  const upload = async (slot: ImageSlot, file: File) => {
    setBusy(slot);
    setError(null);
    try {
      const store = getLibraryImageStore();
      await uploadLibraryImage(slot, file, { owner: getLocalDataOwner, scope: () => userLibrary.getScope() }, prepareLibraryImage, store.upload, editor);
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(null);
    }
  };

  return (
    <section className="device-type-images" data-testid="device-type-images">
      <p className="form-hint">{translate("Foto del prodotto, condivise da ogni istanza. PNG o JPEG; vengono ripulite dai metadati e ridotte se troppo grandi.")}</p>
      {!scope && <p className="form-error">{translate("La libreria non è ancora pronta: riprova tra un momento.")}</p>}
      <div className="device-type-images-slots">
        <SlotCard
          slot="front"
          title={translate("Fronte")}
          emptyText={translate("Foto del frontale. Facoltativa.")}
          filled={!!images?.front}
          disabled={!scope || busy !== null}
          working={busy === "front"}
          onFile={(file) => void upload("front", file)}
          onRemove={() => editor.remove("front")}
        >
          {images?.front && <ImagePreview assetId={images.front.assetId} aspect={4 / 3} positions={[]} />}
        </SlotCard>
        <SlotCard
          slot="rear"
          title={translate("Retro")}
          emptyText={translate("Foto del retro, con le porte. Facoltativa.")}
          filled={!!images?.rear}
          disabled={!scope || busy !== null}
          working={busy === "rear"}
          onFile={(file) => void upload("rear", file)}
          onRemove={() => editor.remove("rear")}
        >
          {images?.rear && (
            <RearPlacement
              assetId={images.rear.assetId}
              aspect={images.rear.mapAspect ?? 4 / 3}
              ports={ports}
              positions={images.rear.ports ?? []}
              onPositions={(positions) => editor.setRearPorts(positions)}
            />
          )}
        </SlotCard>
      </div>
      {error && (
        <p className="form-error" role="alert">
          {error}
        </p>
      )}
    </section>
  );
}

interface SlotCardProps {
  slot: ImageSlot;
  title: string;
  emptyText: string;
  filled: boolean;
  disabled: boolean;
  working: boolean;
  onFile(file: File): void;
  onRemove(): void;
  children?: React.ReactNode;
}

function SlotCard({ slot, title, emptyText, filled, disabled, working, onFile, onRemove, children }: SlotCardProps) {
  const input = useRef<HTMLInputElement>(null);
  return (
    <div className="device-type-image-card" data-slot={slot}>
      <strong>{title}</strong>
      {filled ? children : <p className="form-hint">{emptyText}</p>}
      <div>
        <button type="button" disabled={disabled} onClick={() => input.current?.click()}>
          {working ? translate("Caricamento…") : filled ? translate("Sostituisci…") : translate("Carica…")}
        </button>{" "}
        {filled && (
          <button type="button" disabled={disabled} onClick={onRemove}>
            {translate("Rimuovi")}
          </button>
        )}
        <input
          ref={input}
          type="file"
          accept="image/png,image/jpeg"
          data-testid={`library-image-input-${slot}`}
          disabled={disabled}
          onChange={(event) => {
            const file = event.target.files?.[0];
            event.target.value = "";
            if (file) onFile(file);
          }}
        />
      </div>
    </div>
  );
}

function ImagePreview({
  assetId,
  aspect,
  positions,
  active,
  onPick,
}: {
  assetId: string;
  aspect: number;
  positions: readonly ImagePortPosition[];
  active?: string | null;
  onPick?(event: MouseEvent<HTMLDivElement>): void;
}) {
  const photo = useLibraryImage(assetId, "screen");
  return (
    <div className="library-image-preview" data-testid="library-image-preview" style={{ aspectRatio: String(aspect), cursor: onPick ? "crosshair" : undefined }} onClick={onPick}>
      {photo.status === "ready" && photo.url && <img src={photo.url} alt="" onLoad={photo.settle} onError={photo.settle} draggable={false} />}
      {photo.status === "loading" && <span>{translate("Caricamento…")}</span>}
      {photo.status === "unavailable" && <span>{translate("Immagine non disponibile su questo dispositivo.")}</span>}
      {positions.map((position) => (
        <span
          key={position.portId}
          className="library-image-marker"
          data-port-id={position.portId}
          data-active={position.portId === active}
          style={{ left: `${position.x * 100}%`, top: `${position.y * 100}%` }}
        />
      ))}
    </div>
  );
}

function RearPlacement({
  assetId,
  aspect,
  ports,
  positions,
  onPositions,
}: {
  assetId: string;
  aspect: number;
  ports: readonly PlacedPort[];
  positions: readonly ImagePortPosition[];
  onPositions(positions: ImagePortPosition[]): void;
}) {
  const placed = placedOf(ports, positions);
  const [chosen, setChosen] = useState<string | null>(null);
  const current = chosen !== null && ports.some((port) => port.id === chosen) ? chosen : nextUnplaced(ports, placed) ?? ports[0]?.id ?? null;
  if (ports.length === 0) {
    return (
      <>
        <ImagePreview assetId={assetId} aspect={aspect} positions={placed} />
        <p className="form-hint">{translate("Aggiungi prima le porte al prodotto per posizionarle sull’immagine.")}</p>
      </>
    );
  }
  const label = (port: PlacedPort) => port.label || port.id;
  const pick = (event: MouseEvent<HTMLDivElement>) => {
    if (current === null) return;
    const next = placePort(positions, current, clickedPoint(event.clientX, event.clientY, event.currentTarget.getBoundingClientRect()));
    if (!next) return;
    onPositions(next);
    setChosen(nextUnplaced(ports, next, current));
  };
  return (
    <>
      <p className="form-hint">
        {translate("Scegli una porta, poi clicca sull’immagine nel punto in cui si trova. Con “Mostra immagine retro” attivo nello schema, i cavi partono da quei punti.")}
      </p>
      <label>
        {translate("Porta da posizionare")}{" "}
        <select value={current ?? ""} onChange={(event) => setChosen(event.target.value)} data-role="rear-port-choice">
          {ports.map((port) => (
            <option key={port.id} value={port.id}>
              {placed.some((position) => position.portId === port.id) ? "✓ " : ""}
              {label(port)}
            </option>
          ))}
        </select>
      </label>
      <ImagePreview assetId={assetId} aspect={aspect} positions={placed} active={current} onPick={pick} />
      <p>
        {translate("Porte posizionate: {0} di {1}", [String(placed.length), String(ports.length)])}{" "}
        <button type="button" disabled={placed.length === 0} onClick={() => onPositions([])}>
          {translate("Rimuovi tutte")}
        </button>
      </p>
      <div className="library-image-chips">
        {placed.map((position) => {
          const port = ports.find((p) => p.id === position.portId);
          return (
            <span key={position.portId} data-chip={position.portId}>
              {port ? label(port) : position.portId}{" "}
              <button
                type="button"
                title={translate("Rimuovi la posizione di questa porta")}
                onClick={() => onPositions(positions.filter((p) => p.portId !== position.portId))}
              >
                ×
              </button>
            </span>
          );
        })}
      </div>
    </>
  );
}
