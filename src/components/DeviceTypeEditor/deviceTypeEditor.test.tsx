import { renderToString } from "react-dom/server";
import { beforeEach, describe, expect, it } from "vitest";
import { getLiveDeviceType } from "../../library/deviceLibrary";
import { createMemoryLibraryStore, installLibraryStore, libraryStore } from "../../library/libraryStore";
import { ConfirmProvider } from "../ConfirmProvider";
import { DeviceTypeEditor, type DeviceTypeEditorProps } from "./DeviceTypeEditor";

const sections = (html: string) => [...html.matchAll(/data-role="(type-section-[a-z-]+|type-catalogue|type-general)"/g)].map((match) => match[1]);

function render(props: Partial<DeviceTypeEditorProps>) {
  const type = getLiveDeviceType("ptz-camera")!;
  return renderToString(
    <ConfirmProvider>
      <DeviceTypeEditor typeId={type.id} type={type} isCustom={false} updateType={() => {}} allTypes={[]} onOpenDrawingEditor={() => {}} canonicalActionsLocked={false} layout="panel" {...props} />
    </ConfirmProvider>,
  );
}

beforeEach(() => installLibraryStore(createMemoryLibraryStore()));

describe("the type editor's sections", () => {
  it("follows the panel's order, and the page's cards, with the catalogue block last", () => {
    expect(sections(render({ layout: "panel" }))).toEqual([
      "type-general",
      "type-section-kit",
      "type-section-dimensions",
      "type-section-installation",
      "type-section-appearance",
      "type-section-top",
      "type-section-photos",
      "type-section-copy",
      "type-section-ports",
      "type-section-port-rows",
      "type-catalogue",
    ]);
    expect(sections(render({ layout: "page" }))).toEqual([
      "type-section-general",
      "type-general",
      "type-section-kit",
      "type-section-installation",
      "type-section-appearance",
      "type-section-top",
      "type-section-photos",
      "type-section-dimensions",
      "type-section-copy",
      "type-section-ports",
      "type-section-port-rows",
      "type-catalogue",
    ]);
    const custom = { id: "custom-x", name: "X", ports: [{ id: "a", label: "A", type: "any", side: "right" as const, offset: 0.5 }] };
    expect(sections(render({ typeId: custom.id, type: custom, isCustom: true }))).not.toContain("type-catalogue");
  });

  it("opens the photos only with photos, offers the restore only with an override, and locks it while the page has changes", () => {
    expect(render({})).toMatch(/data-role="type-section-photos" data-open="false"/);
    expect(render({})).not.toContain("type-restore-catalogue");
    libraryStore.put("device_type_override", "ptz-camera", { name: "PTZ" });
    const type = getLiveDeviceType("ptz-camera")!;
    expect(render({ type })).toMatch(/<button[^>]*data-role="type-restore-catalogue"(?![^>]*disabled)/);
    expect(render({ type, canonicalActionsLocked: true })).toMatch(/disabled=""[^>]*title="Salva o annulla prima le modifiche in corso"/);
    expect(render({ type: { ...type, images: { front: { assetId: "a".repeat(32) } } } })).toMatch(/data-role="type-section-photos" data-open="true"/);
  });
});

describe("kit composition", () => {
  const plain = (id: string) => ({ id, name: id.toUpperCase(), ports: [] });
  const kit = (deviceTypeIds: string[]) => ({
    id: "custom-kit",
    name: "Kit",
    ports: [],
    compositeComponents: deviceTypeIds.map((deviceTypeId, i) => ({ role: `R${i + 1}`, deviceTypeId })),
  });
  const renderKit = (type: ReturnType<typeof kit>) =>
    render({ typeId: type.id, type, isCustom: true, allTypes: [plain("tx"), plain("rx"), type, { ...kit(["tx", "rx"]), id: "other-kit" }] });

  it("confirms a valid definition and offers neither the kit itself nor other kits as components", () => {
    const html = renderKit(kit(["tx", "rx"]));
    expect(html).toContain("✓ Definizione kit valida.");
    expect(html).not.toMatch(/<option value="(custom-kit|other-kit)"/);
  });

  it("keeps a deleted component type as unavailable, a warning only", () => {
    const html = renderKit(kit(["tx", "gone"]));
    expect(html).toContain("⚠ Tipo non disponibile (gone)");
    expect(html).toMatch(/class="type-editor-warning">Tipo non disponibile: gone/);
    expect(html).toContain("✓ Definizione kit valida.");
  });

  it("lists card issues and whole-kit issues", () => {
    const html = renderKit(kit(["tx"]));
    expect(html).toContain("Servono almeno 2 componenti (attualmente 1).");
    expect(html).not.toContain("✓ Definizione kit valida.");
  });
});
