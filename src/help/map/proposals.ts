import type { HelpMap } from "../types";

const map: HelpMap = {
  features: [
    { id: "proposals.pending-list", refs: [{ file: "src/components/Proposals/ProposalsPanel", text: "· Proposta da te" }] },
    { id: "proposals.approve", requires: ["can:edit"], refs: [{ file: "src/components/Proposals/ProposalsPanel", text: "Approva" }, { file: "src/components/Proposals/resolving", text: "Proposta obsoleta" }] },
    { id: "proposals.reject", requires: ["can:edit"], refs: [{ file: "src/components/Proposals/resolving", text: "Rifiutare la proposta" }] },
    { id: "proposals.approve-all", requires: ["can:edit"], refs: [{ file: "src/components/Proposals/ProposalsPanel", text: "Approva tutte" }] },
    { id: "proposals.resolved", refs: [{ file: "src/components/Proposals/ProposalsPanel", text: "Risolte" }] },
    {
      id: "proposals.propose-cable",
      destination: { scope: "project", view: "cableList" },
      refs: [{ file: "src/components/Proposals/ProposeChangeControl", text: "Proponi modifica" }, { file: "src/components/Proposals/ProposeRepatchControl", text: "Proponi nuovo collegamento" }],
    },
    { id: "proposals.propose-rack", destination: { scope: "project", view: "rack" }, refs: [{ file: "src/components/Rack/RackPage", text: "sendProposal(cloudProjectId, placement.proposal)" }] },
    { id: "proposals.agent-proposals", requires: ["desktop"], refs: [{ file: "src/components/Dashboard/AgentProposals", text: "Proposte degli agenti AI" }, { file: "src/components/Proposals/ProposalsPanel", text: "isDesktop()" }] },
  ],
};

export default map;
