import { renderToString } from "react-dom/server";
import { describe, expect, it } from "vitest";
import type { Client } from "../../organizations/clients";
import { standardsForm } from "../../organizations/defaults";
import { ClientFormDialog } from "./ClientFormDialog";
import { StandardsPanel, templateKilobytes, type StandardsPanelProps } from "./OrganizationStandardsSection";

const template = { id: "t-1", organizationId: "o-1", name: "Base", description: "", sizeBytes: 300, createdAt: "", updatedAt: "" };

function panel(overrides: Partial<StandardsPanelProps>) {
  const props: StandardsPanelProps = {
    organizationName: "Studio",
    canManage: true,
    form: standardsForm({ tricicloBlockSize: 80 }),
    onFormChange: () => {},
    templates: [template],
    defaultTemplateId: null,
    onDefaultTemplateChange: () => {},
    saving: false,
    outcome: null,
    onSave: () => {},
    onDeleteTemplate: () => {},
    ...overrides,
  };
  return renderToString(<StandardsPanel {...props} />);
}

describe("the standards section", () => {
  it("gives a member no save button and only disabled fields, with the note that managers change them", () => {
    const html = panel({ canManage: false });
    expect(html).not.toContain('data-role="save-standards"');
    expect(html).not.toContain(">Elimina<");
    expect(html).toContain("Solo proprietari e amministratori possono modificarli.");
    expect(html.match(/<(input|select)[^>]*>/g)!.every((tag) => tag.includes('disabled=""'))).toBe(true);
  });

  it("gives managers the save button and the templates' removal", () => {
    const html = panel({});
    expect(html).toContain('data-role="save-standards"');
    expect(html).toContain(">Elimina<");
    expect(html).toContain("Modelli dell’organizzazione (1)");
    expect(html).not.toContain("Solo proprietari e amministratori");
  });

  it.each([
    [0, 1],
    [300, 1],
    [1536, 2],
    [10 * 1024 * 1024, 10_240],
  ])("shows %i bytes as %i KB", (bytes, kilobytes) => {
    expect(templateKilobytes(bytes)).toBe(kilobytes);
  });
});

describe("the client form", () => {
  const client = (displayName: string) => ({ id: "c-1", organizationId: "o-1", displayName }) as Client;
  const saveButton = (html: string) => /<button type="submit"[^>]*>/.exec(html)![0];

  it.each([
    ["a new client", null, true],
    ["a name of spaces", client("   "), true],
    ["a name", client("Rossi"), false],
  ])("with %s has Salva %s", (_name, given, disabled) => {
    const html = renderToString(<ClientFormDialog organizationId="o-1" client={given} onSaved={() => {}} onClose={() => {}} />);
    expect(saveButton(html).includes('disabled=""')).toBe(disabled);
    expect(html).toContain(given ? "Modifica cliente" : "Nuovo cliente");
  });
});
