// The page's single agent host, desktop build only. Everything the host needs is loaded when it is
// built, never at start-up; a failed build is forgotten so that the next switch-on builds again.
import type { AgentHost } from "./agentHost";
import { agentLimits, type AgentLimits } from "./limits";
import type { SandboxSpawn } from "./sandboxPool";

export interface DesktopMcpOptions {
  spawn: SandboxSpawn;
  port?: number;
  limits?: Partial<AgentLimits>;
}

let single: Promise<AgentHost> | null = null;

async function build(options: DesktopMcpOptions): Promise<AgentHost> {
  const runtime = await import("../platform/runtimeInfo");
  if (!runtime.isDesktop()) throw new Error("The MCP host runs in the desktop app only");
  const [{ createAgentHost }, sources, owner, { getConsentStore }, { loadNativeRelay }, info] = await Promise.all([
    import("./agentHost"),
    import("./pageReadSources"),
    import("../storage/localDataOwner"),
    import("./consentDatabase"),
    import("./nativeRelay"),
    runtime.getRuntimeInfo(),
  ]);
  const limits = options.limits ?? {};
  const host = createAgentHost({
    consents: getConsentStore(),
    getOwner: owner.getLocalDataOwner,
    subscribeOwner: owner.subscribeLocalDataOwner,
    local: sources.pageLocalAdapter(),
    cloud: sources.pageCloudReader(agentLimits(limits)),
    openFor: sources.pageOpenAdapter,
    spawn: options.spawn,
    relay: await loadNativeRelay(),
    liveLookup: sources.pageLiveLookup,
    // Agents only read until the proposal inbox exists.
    proposals: null,
    limits,
    version: info.version,
  });
  await host.start(options.port === undefined ? undefined : { port: options.port });
  return host;
}

/** The started single host; a gateway that ended in error still answers the host. */
export function startDesktopMcp(options: DesktopMcpOptions): Promise<AgentHost> {
  if (typeof options?.spawn !== "function") throw new Error("startDesktopMcp needs a sandbox spawn function");
  if (single) return single;
  const building = build(options);
  single = building;
  building.catch(() => {
    if (single === building) single = null;
  });
  return building;
}

export async function stopDesktopMcp(): Promise<void> {
  const was = single;
  single = null;
  if (was === null) return;
  const host = await was.catch(() => null);
  await host?.stop();
}
