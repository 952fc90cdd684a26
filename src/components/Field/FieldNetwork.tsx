// The network on site: problems, subnets and VLANs; a subnet with its addresses and interfaces; a
// VLAN with its subnets, interfaces and switch ports.
import { translate, translatePlural } from "../../i18n";
import { storedText } from "../../model/records";
import { useProject } from "../../provider/ProjectProvider";
import { useVlans } from "../../stores/hooks";
import { subnetUsage, vlanUsage } from "../../utils/network/addressing";
import { formatIpv4, isValidVlanNumber, normalizeMac, parseCidr } from "../../utils/network/ipv4";
import { ADDRESS_MODES } from "../../utils/network/records";
import { vocabularyEntry } from "../../utils/commissioning/texts";
import { useWorkspaceNavigation } from "../GoTo/navigationContext";
import { vlanLabel } from "../Network/NetworkSheets";
import { ProblemsList } from "../Network/ProblemsList";
import { useNetworkData } from "../Network/useNetworkData";
import { CopyValue, FieldLink, FieldRow, Section } from "./FieldParts";

export function NetworkScreen() {
  const project = useProject();
  const navigation = useWorkspaceNavigation();
  const vlans = useVlans();
  const { checks } = useNetworkData();
  return (
    <div data-role="field-network">
      <button type="button" className="link touch" onClick={() => navigation.openView("network")}>
        {translate("Apri IP Plan completo ›")}
      </button>
      <Section title={`${translate("Problemi di rete")} (${checks.errors.length + checks.warnings.length})`}>
        <ProblemsList
          checks={checks}
          limit={50}
          withoutInfo
          onOpen={(ref) => navigation.navigate("push", ref.type === "device" ? { screen: "device", id: ref.id } : { screen: ref.type, id: ref.id })}
        />
      </Section>
      <Section title={translate("Subnet")}>
        {project.subnets.length === 0 ? (
          <p className="muted">{translate("Nessuna subnet.")}</p>
        ) : (
          <ul className="rows">
            {project.subnets.map((subnet) => (
              <FieldRow key={String(subnet.id)} route={{ screen: "subnet", id: String(subnet.id) }} title={storedText(subnet.name).trim() || storedText(subnet.cidr)} subtitle={storedText(subnet.cidr)} />
            ))}
          </ul>
        )}
      </Section>
      <Section title={translate("VLAN")}>
        <ul className="rows">
          {vlans.map((vlan) => (
            <FieldRow key={vlan.id} route={{ screen: "vlan", id: vlan.id }} title={vlanLabel(vlan)} subtitle={storedText(vlan.description)} />
          ))}
        </ul>
      </Section>
    </div>
  );
}

export function SubnetScreen({ subnetId }: { subnetId: string }) {
  const project = useProject();
  const { index } = useNetworkData();
  const subnet = project.subnets.find((entry) => entry.id === subnetId);
  if (!subnet) return null;
  const cidr = parseCidr(subnet.cidr);
  const usage = subnetUsage(subnet, project.networkInterfaces);
  const vlan = typeof subnet.vlanId === "string" ? index.vlansById.get(subnet.vlanId) : undefined;
  const dns = Array.isArray(subnet.dnsServers) ? subnet.dnsServers.filter((entry) => typeof entry === "string").join(", ") : "";
  const members = project.networkInterfaces.filter((iface) => iface.subnetId === subnetId);
  return (
    <div data-role="field-subnet">
      <p className="field-object-title">
        <strong>{storedText(subnet.name).trim() || translate("Subnet")}</strong>
      </p>
      {cidr ? <CopyValue label={translate("Rete")} value={cidr.text} /> : <p className="form-error">{translate("CIDR non valido")}</p>}
      {cidr && (
        <dl className="facts">
          <dt>{translate("Maschera")}</dt>
          <dd>{cidr.netmask}</dd>
          <dt>{translate("Host")}</dt>
          <dd>
            {formatIpv4(cidr.firstHost)} – {formatIpv4(cidr.lastHost)} ({cidr.hostCount})
          </dd>
        </dl>
      )}
      <CopyValue label={translate("Gateway")} value={storedText(subnet.gateway).trim()} />
      <dl className="facts">
        {dns !== "" && (
          <>
            <dt>{translate("DNS")}</dt>
            <dd>{dns}</dd>
          </>
        )}
        {(storedText(subnet.dhcpStart) !== "" || storedText(subnet.dhcpEnd) !== "") && (
          <>
            <dt>{translate("DHCP")}</dt>
            <dd>
              {storedText(subnet.dhcpStart)} – {storedText(subnet.dhcpEnd)}
            </dd>
          </>
        )}
        {vlan && (
          <>
            <dt>{translate("VLAN")}</dt>
            <dd>
              <FieldLink route={{ screen: "vlan", id: vlan.id }}>{vlanLabel(vlan)}</FieldLink>
            </dd>
          </>
        )}
        {usage && (
          <>
            <dt>{translate("Uso")}</dt>
            <dd>
              {translatePlural(usage.staticUsed, "{n} statico", "{n} statici")} · {translatePlural(usage.free, "{n} libero", "{n} liberi")}
            </dd>
          </>
        )}
      </dl>
      {storedText(subnet.notes) !== "" && <p className="muted">{storedText(subnet.notes)}</p>}
      <Section title={translate("Interfacce")}>
        {members.length === 0 ? (
          <p className="muted">{translate("Nessuna interfaccia.")}</p>
        ) : (
          <ul className="rows">
            {members.map((iface) => {
              const device = index.devicesById.get(String(iface.deviceId));
              const address = iface.mode === "static" ? storedText(iface.ipv4) : storedText(iface.observedIp);
              const mac = normalizeMac(iface.mac) ?? "";
              const detail = address !== "" || mac !== "" ? [address, mac].filter((part) => part !== "").join(" · ") : vocabularyEntry(ADDRESS_MODES, iface.mode).label;
              return (
                <FieldRow
                  key={String(iface.id)}
                  route={{ screen: "device", id: String(iface.deviceId) }}
                  title={`${device ? storedText(device.label) : "?"} · ${storedText(iface.name).trim() || translate("interfaccia")}`}
                  subtitle={detail}
                />
              );
            })}
          </ul>
        )}
      </Section>
    </div>
  );
}

export function VlanScreen({ vlanId }: { vlanId: string }) {
  const project = useProject();
  const vlans = useVlans();
  const { index } = useNetworkData();
  const vlan = vlans.find((entry) => entry.id === vlanId);
  if (!vlan) return null;
  const usage = vlanUsage(vlanId, project);
  const interfaces = project.networkInterfaces.filter((iface) => index.effectiveVlan(iface) === vlanId);
  return (
    <div data-role="field-vlan">
      <p className="field-object-title">
        <strong>{translate("VLAN {0} · {1}", [String(vlan.number), storedText(vlan.name)])}</strong>
      </p>
      {!isValidVlanNumber(vlan.number) && <p className="form-error">{translate("ID VLAN non valido (1–4094)")}</p>}
      {storedText(vlan.description) !== "" && <p>{storedText(vlan.description)}</p>}
      {storedText(vlan.notes) !== "" && <p className="muted">{storedText(vlan.notes)}</p>}
      <Section title={translate("Subnet")}>
        {usage.subnets.length === 0 ? (
          <p className="muted">{translate("Nessuna subnet su questa VLAN.")}</p>
        ) : (
          <ul className="rows">
            {usage.subnets.map((subnet) => (
              <FieldRow key={String(subnet.id)} route={{ screen: "subnet", id: String(subnet.id) }} title={storedText(subnet.name).trim() || storedText(subnet.cidr)} subtitle={storedText(subnet.cidr)} />
            ))}
          </ul>
        )}
      </Section>
      <Section title={translate("Interfacce")}>
        {interfaces.length === 0 ? (
          <p className="muted">{translate("Nessuna interfaccia.")}</p>
        ) : (
          <ul className="rows">
            {interfaces.map((iface) => {
              const device = index.devicesById.get(String(iface.deviceId));
              return <FieldRow key={String(iface.id)} route={{ screen: "device", id: String(iface.deviceId) }} title={`${device ? storedText(device.label) : "?"} · ${storedText(iface.name).trim() || translate("interfaccia")}`} />;
            })}
          </ul>
        )}
      </Section>
      <Section title={translate("Porte switch")}>
        {usage.switchPorts.length === 0 ? (
          <p className="muted">{translate("Nessuna porta switch documentata.")}</p>
        ) : (
          <ul className="rows">
            {usage.switchPorts.map((record) => {
              const device = index.devicesById.get(String(record.deviceId));
              const port = index.portsByDevice.get(String(record.deviceId))?.find((entry) => entry.id === record.portId);
              const how = record.untaggedVlanId === vlanId ? (record.mode === "trunk" ? translate("Nativa (untagged)") : translate("Access")) : translate("Tagged");
              return (
                <li key={String(record.id)}>
                  {translate("{0} · porta {1}", [device ? storedText(device.label) : "?", port ? storedText(port.label) || port.id : String(record.portId)])} <span className="muted">{how}</span>
                </li>
              );
            })}
          </ul>
        )}
      </Section>
    </div>
  );
}
