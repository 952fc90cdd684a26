import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Progetti",
  intro: "La pagina da cui parte tutto: l’elenco dei progetti su questo dispositivo e di quelli nel cloud, con i pulsanti per crearne, importarne, salvarli nel cloud, farne un backup o un modello.",
  features: {
    "projects.list-open": {
      title: "L’elenco dei progetti e come aprirli",
      where: "Progetti › Locali",
      text: "“Locali” elenca i progetti salvati su questo dispositivo con la data dell’ultima modifica, lo stato del cloud e, se è nel cloud, l’organizzazione e il cliente. Un clic sul nome apre il progetto.",
      keywords: ["aprire progetto", "elenco progetti", "progetti locali", "lista", "dashboard", "home"],
    },
    "projects.new": {
      title: "Creare un nuovo progetto",
      where: "Progetti › + Nuovo progetto",
      text: "“+ Nuovo progetto” chiede il nome; “Crea” lo crea su questo dispositivo e lo apre subito. Per salvarlo nel cloud usa poi “☁ Salva nel cloud”.",
      keywords: ["nuovo progetto", "creare progetto", "iniziare", "progetto vuoto", "crea"],
    },
    "projects.favorites": {
      title: "Progetti preferiti",
      where: "Progetti › Locali › Aggiungi ai preferiti",
      text: "La stella accanto al nome segna il progetto come preferito: i preferiti stanno in cima all’elenco e compaiono per primi nella ricerca. Un altro clic sulla stella lo toglie.",
      keywords: ["preferiti", "stella", "in cima", "segnalibro", "progetti frequenti"],
    },
    "projects.backup": {
      title: "Backup di un progetto",
      where: "Progetti › Locali › Backup",
      text: "“Backup” scarica un file .zunta portabile con il progetto, le sue revisioni e gli allegati presenti su questo dispositivo. Lo puoi conservare, spostare su un altro computer e reimportare con “Importa progetto”.",
      keywords: ["backup", "salvare file", ".zunta", "esportare progetto", "copia di sicurezza", "archivio"],
    },
    "projects.import": {
      title: "Importare un progetto",
      where: "Progetti › Importa progetto",
      text: "“Importa progetto” apre un backup .zunta o un progetto esportato in .json; puoi anche trascinare il file sulla pagina. Viene sempre creato un nuovo progetto, che si apre: quelli esistenti non vengono toccati.",
      keywords: ["importare", "aprire backup", "ripristinare backup", ".zunta", "json", "trascinare file"],
    },
    "projects.new-from-template": {
      title: "Nuovo progetto da un modello",
      where: "Progetti › Nuovo da modello…",
      text: "Crea un progetto partendo da un modello salvato (su questo dispositivo o della tua organizzazione) oppure con gli standard di un’organizzazione, scelti in “Standard da applicare”. Il nuovo progetto è indipendente dal modello.",
      keywords: ["modello", "template", "standard", "organizzazione", "progetto tipo", "partire da"],
    },
    "projects.import-excel": {
      title: "Importare da Excel",
      where: "Progetti › Importa da Excel",
      text: "Costruisce un nuovo progetto, con zone e dispositivi, da un file Excel .xlsx nel formato standard: un foglio con una riga per dispositivo. “📥 Scarica modello” dà il file da compilare; trascina il tuo file nella finestra o clicca per sceglierlo, poi “Crea progetto”.",
      keywords: ["Excel", "xlsx", "foglio di calcolo", "importare dispositivi", "elenco dispositivi", "offerta"],
    },
    "projects.save-as-template": {
      title: "Salvare un progetto come modello",
      where: "Progetti › Locali › Modello…",
      text: "Salva la struttura del progetto come modello riutilizzabile: scegli nome, descrizione e cosa includere (struttura, planimetrie, dispositivi e cavi, rete, convenzioni, aree di stampa, cartiglio). Cronologia, revisioni, segnalazioni, allegati, commissioning e dati di cantiere non sono mai inclusi. Lo salvi su questo dispositivo o, se sei proprietario o amministratore, nell’organizzazione.",
      keywords: ["modello", "template", "riutilizzare", "struttura", "salvare modello", "standard aziendale"],
    },
    "projects.save-to-cloud": {
      title: "Salvare un progetto nel cloud",
      where: "Progetti › Locali › ☁ Salva nel cloud",
      text: "Per un progetto solo locale chiede dove salvarlo (progetto personale o un’organizzazione, con il cliente se vuoi) e lo carica; per uno già collegato invia le modifiche locali. Serve la connessione.",
      keywords: ["cloud", "caricare", "sincronizzare", "salvare online", "condividere", "upload"],
    },
    "projects.cloud-status": {
      title: "Lo stato del cloud di un progetto",
      where: "Progetti › Locali",
      text: "Accanto alla data ogni progetto dice a che punto è con il cloud: “Solo locale”, “Cloud aggiornato”, “Modifiche locali non salvate”, “Cloud più recente” (qualcuno ha salvato una versione nuova), “Cloud — sola lettura”, “Collegamento cloud non trovato” o “Errore cloud”.",
      keywords: ["stato cloud", "sincronizzato", "modifiche non salvate", "sola lettura", "errore cloud", "badge"],
    },
    "projects.conflict": {
      title: "Quando il cloud è cambiato nel frattempo",
      where: "Progetti › Conflitto",
      text: "Se salvando nel cloud risulta che un altro client ha salvato nel frattempo, Zunta chiede come procedere: “Scarica versione cloud” o “Sovrascrivi cloud con la versione locale”. La versione sostituita resta tra le copie di recupero.",
      keywords: ["conflitto", "versione cloud", "sovrascrivere", "modificato da altri", "sincronizzazione"],
    },
    "projects.cloud-projects": {
      title: "Progetti nel cloud",
      where: "Progetti › Cloud",
      text: "“Cloud” elenca i progetti nel cloud di cui non hai una copia qui, con data, organizzazione, cliente e il tuo ruolo. “Apri” li scarica e li apre, “Scarica localmente” li scarica senza aprirli; “Elimina cloud”, se ne hai il diritto, li elimina dal cloud senza toccare eventuali copie locali.",
      keywords: ["cloud", "scaricare", "progetti condivisi", "organizzazione", "eliminare dal cloud", "download"],
    },
    "projects.move": {
      title: "Spostare un progetto",
      where: "Progetti › Sposta…",
      text: "Il proprietario di un progetto cloud lo sposta tra i progetti personali e le organizzazioni di cui è proprietario o amministratore. Prima di spostarlo Zunta controlla chi ha accesso e il cliente, e mostra “Cosa cambia”.",
      keywords: ["spostare", "trasferire", "organizzazione", "progetto personale", "proprietario"],
    },
    "projects.duplicate-rename-delete": {
      title: "Duplicare, rinominare, eliminare",
      where: "Progetti › Locali › Duplica",
      text: "“Duplica” crea una copia locale indipendente, “Rinomina” cambia il nome sul posto, “Elimina” toglie il progetto da questo dispositivo dopo una conferma (l’operazione non è reversibile; la copia nel cloud, se c’è, resta).",
      keywords: ["duplicare", "copiare progetto", "rinominare", "eliminare", "cancellare progetto"],
    },
    "projects.recovery-copies": {
      title: "Copie di recupero",
      where: "Progetti › Copie di recupero",
      text: "Quando un conflitto è stato risolto sostituendo una versione, o l’accesso cloud è stato revocato, la versione persa è conservata qui. Puoi ripristinarla come nuovo progetto, scaricarne un backup o eliminarla; resta finché non la elimini.",
      keywords: ["recupero", "ripristino", "versione persa", "conflitto", "copia di sicurezza", "dati persi"],
    },
    "projects.unclean-session": {
      title: "Dopo una chiusura imprevista",
      where: "Progetti",
      text: "Se l’ultima sessione di un progetto non si è chiusa correttamente, un avviso lo dice: il progetto si riapre dall’ultimo salvataggio locale, da controllare. “Apri il progetto” lo apre, “Ignora” chiude l’avviso.",
      keywords: ["crash", "chiusura imprevista", "sessione", "recupero", "ultimo salvataggio"],
    },
  },
};

export default content;
