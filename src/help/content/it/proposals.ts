import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Proposte in attesa",
  intro: "In un progetto cloud chi può solo proporre (per esempio un tecnico in cantiere) invia modifiche che restano in attesa; chi può modificare il progetto le approva o le rifiuta da qui.",
  features: {
    "proposals.pending-list": {
      title: "Elenco delle proposte in attesa",
      where: "Proposte in attesa",
      text: "La vista elenca le proposte ancora aperte del progetto cloud, ognuna con la descrizione della modifica, il tipo (stato posa, collegamento, posizione rack), chi l’ha proposta e quando; le tue portano “· Proposta da te”. Se puoi solo proporre, vedi le tue e quelle degli altri in attesa di approvazione.",
      keywords: ["proposte", "in attesa", "richieste di modifica", "approvazione", "tecnico", "revisione"],
    },
    "proposals.approve": {
      title: "Approvare una proposta",
      where: "Proposte in attesa › Approva",
      text: "“Approva” applica la modifica al progetto aperto come una normale modifica (si annulla con Annulla) e segna la proposta approvata. Se nel frattempo il progetto è cambiato e il valore di partenza non è più quello attuale, la proposta è obsoleta: non viene applicata e resta in attesa, così non cancella lavoro fatto dopo.",
      keywords: ["approva", "accetta", "applica", "conferma", "obsoleta"],
    },
    "proposals.reject": {
      title: "Rifiutare una proposta",
      where: "Proposte in attesa › Rifiuta",
      text: "“Rifiuta” chiede conferma e chiude la proposta senza cambiare il progetto. È anche la via per una proposta obsoleta: rifiutala e chiedi a chi l’ha inviata di rifarla sul progetto com’è ora.",
      keywords: ["rifiuta", "scarta", "respingi", "non approvare"],
    },
    "proposals.approve-all": {
      title: "Approvare tutte le proposte",
      where: "Proposte in attesa › Approva tutte",
      text: "“Approva tutte” applica una dopo l’altra tutte le proposte in attesa; quelle obsolete restano nell’elenco con il loro avviso.",
      keywords: ["approva tutte", "in blocco", "tutte insieme", "accetta tutto"],
    },
    "proposals.resolved": {
      title: "Proposte risolte",
      where: "Proposte in attesa › Risolte",
      text: "Sotto l’elenco, “Risolte” mostra le proposte già chiuse con l’esito Approvata o Rifiutata.",
      keywords: ["risolte", "approvate", "rifiutate", "storico proposte", "esito"],
    },
    "proposals.propose-cable": {
      title: "Proporre una modifica a un cavo",
      where: "Cable Schedule › Proponi modifica",
      text: "Chi può solo proporre apre il cavo in Cable Schedule: “Proponi modifica” propone un nuovo stato di posa e “Proponi nuovo collegamento” una nuova destinazione, scelta tra le porte libere e compatibili con il segnale del cavo. “Invia proposta” la manda a chi approva; il cavo non cambia finché non viene approvata.",
      keywords: ["proponi", "stato posa", "nuovo collegamento", "ripatch", "cambio porta", "tecnico"],
    },
    "proposals.propose-rack": {
      title: "Proporre una posizione nel rack",
      where: "Rack Layout",
      text: "Chi può solo proporre trascina un dispositivo in Rack Layout come al solito: invece di spostarlo viene inviata una proposta di posizione, e il dispositivo resta dov’è finché non viene approvata. Un invio non riuscito viene segnalato.",
      keywords: ["proponi", "rack", "posizione", "spostamento", "unità", "montaggio"],
    },
    "proposals.agent-proposals": {
      title: "Proposte degli agenti AI",
      where: "Proposte in attesa › Proposte degli agenti AI",
      text: "Nell’app desktop, sopra l’elenco compaiono le modifiche proposte dagli agenti AI per questo progetto: “Esamina” mostra cosa cambierà, “Approva” le applica in un unico passo annullabile e “Rifiuta” le scarta. Più proposte nate dalla stessa lettura del progetto non possono applicarsi tutte: dopo la prima le altre passano a “Da rivedere”.",
      keywords: ["agente", "AI", "intelligenza artificiale", "MCP", "anteprima", "esamina", "automazione"],
    },
  },
};

export default content;
