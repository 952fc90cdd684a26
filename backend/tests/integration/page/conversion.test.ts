// The stand-in's DWG converter through the page's own clients: files uploaded with the page's file
// client, the conversion followed by the page's read of the row (supabase-js), the DXF downloaded
// and read back. The engine is the tests' script (backend/tests/dwg-engine); the profile's server
// has none.
import { IDBFactory } from "fake-indexeddb";
import { join } from "node:path";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { currentAccessToken } from "../../../../src/cloud/backendClient";
import { createCloudProject } from "../../../../src/cloud/cloudProjects";
import { downloadProjectFile, uploadProjectFile } from "../../../../src/cloud/projectFiles";
import { parseDxfFile } from "../../../../src/drawing/dxfImport";
import { dxfText } from "../../../../src/drawing/testing/dxfText";
import { pageConversionDeps } from "../../../../src/drawingCloud/dwgConversion";
import { emptyProjectBundle } from "../../../../src/model/bundle";
import { setDatabaseFactory } from "../../../../src/storage/database";
import { raw, server, startServer, type OwnServer } from "../harness";
import { signUpOnPage } from "./pageHarness";

const ENGINE = join(new URL("../..", import.meta.url).pathname, "dwg-engine");
const OUTPUT_CAP = 50_000;

/** A file the test engine answers: a DWG version, then its marker line and the rest. */
const testDwg = (marker: string, rest = "", name = "pianta.dwg") => new File([`AC1032\n${marker}\n${rest}`], name, { type: "image/vnd.dwg" });
const DRAWING = dxfText({
  layers: [{ name: "MURI" }],
  entities: [
    { type: "LINE", layer: "MURI", from: [0, 0], to: [10, 5] },
    { type: "CIRCLE", layer: "MURI", center: [4, 4], r: 2 },
  ],
});

interface Row {
  conversion_status: string | null;
  converted_file_id: string | null;
  metadata: { conversionError?: string };
}

/** The page's own read of the row, until the conversion has an outcome. */
async function outcome(fileId: string, withinMs = 20_000): Promise<Row> {
  const until = Date.now() + withinMs;
  for (;;) {
    const { data, error } = await pageConversionDeps.readRow(fileId);
    expect(error).toBeNull();
    const row = data as Row | null;
    if (row && row.conversion_status !== null && row.conversion_status !== "converting") return row;
    if (Date.now() > until) throw new Error(`no outcome for ${fileId}: ${JSON.stringify(row)}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function uploadedSource(projectId: string, file: File): Promise<string> {
  return (await uploadProjectFile(projectId, "drawing_source", file)).fileId;
}

beforeEach(() => setDatabaseFactory(new IDBFactory()));

describe("with the test engine", () => {
  let engine: OwnServer;
  let projectId: string;

  beforeAll(async () => {
    engine = await startServer({ dwgConverter: { command: [ENGINE], timeoutSeconds: 2, maxOutputBytes: OUTPUT_CAP } });
    await signUpOnPage("conversion", engine);
    projectId = (await createCloudProject("Con DWG", emptyProjectBundle())).id;
  });
  afterAll(() => engine.stop());

  it("turns a DWG ready with a DXF the project can download and read", async () => {
    const fileId = await uploadedSource(projectId, testDwg("DXF", DRAWING));
    const row = await outcome(fileId);
    expect(row.conversion_status).toBe("ready");
    expect(row.converted_file_id).toMatch(/^[0-9a-f-]{36}$/);
    expect(row.metadata.conversionError).toBeUndefined();

    const downloaded = await downloadProjectFile(row.converted_file_id!);
    expect(downloaded?.blob.type).toBe("application/dxf");
    expect(await downloaded!.blob.text()).toBe(DRAWING);
    const parsed = await parseDxfFile(new File([downloaded!.blob], "pianta.dxf"));
    expect(parsed.vectorEntities.map((entity) => entity.kind)).toEqual(["line", "circle"]);
    expect(parsed.layers.map((layer) => layer.name)).toEqual(["MURI"]);
  });

  it.each([
    ["fails", testDwg("FAIL the drawing has no model space"), "failed", /^the conversion engine failed with exit status 3: the drawing has no model space$/],
    ["runs out of memory", testDwg("OOM"), "failed", /^OOM_RESOURCE_LIMIT: /],
    ["hangs past the time limit", testDwg("HANG"), "failed", /^TIMEOUT: the conversion took longer than 2 s/],
    ["writes more than the cap", testDwg(`BIG ${OUTPUT_CAP + 1}`), "failed", /^OUTPUT_LIMIT: /],
    ["writes nothing", testDwg("NOTHING"), "failed", /^the conversion engine wrote no DXF/],
    ["is given a PNG", new File([new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3])], "foto.dwg"), "unsupported", /^not a DWG file/],
  ])("records the outcome when the engine %s", async (_name, file, status, error) => {
    const fileId = await uploadedSource(projectId, file);
    const row = await outcome(fileId);
    expect(row.conversion_status).toBe(status);
    expect(row.converted_file_id).toBeNull();
    expect(row.metadata.conversionError).toMatch(error);
  });

  it("never takes the converter's kind as an upload", async () => {
    const token = (await currentAccessToken())!;
    const answer = await raw(`${engine.fileUrl}/upload`, {
      method: "POST",
      headers: { "content-type": "application/json", authorization: `Bearer ${token}` },
      body: JSON.stringify({ projectId, fileKind: "drawing_converted", mimeType: "application/dxf", originalName: "x.dxf", sizeBytes: 10 }),
    });
    expect(answer.status).toBe(400);
    expect(answer.json.error).toBe("fileKind non è un tipo di file previsto.");
  });
});

describe("without an engine (the stand-in's default)", () => {
  it("marks every DWG unsupported", async () => {
    await signUpOnPage("conversion-none", server);
    const projectId = (await createCloudProject("Senza motore", emptyProjectBundle())).id;
    const row = await outcome(await uploadedSource(projectId, testDwg("DXF", DRAWING)));
    expect(row).toMatchObject({ conversion_status: "unsupported", converted_file_id: null });
    expect(row.metadata.conversionError).toBe("no DWG conversion engine is configured on this server");
  });
});
