import type { HelpContent } from "../../types";

const content: HelpContent = {
  title: "Aggiornamenti",
  intro: "Nell’app desktop scaricata dal sito, qui vedi la versione installata, controlli se ce n’è una nuova, la scarichi e riavvii Zunta per usarla. L’app web si aggiorna da sola e quella del Microsoft Store si aggiorna dallo Store.",
  features: {
    "updates.status": {
      title: "Versione installata e stato",
      where: "Aggiornamenti › Versione installata:",
      text: "In cima trovi la versione installata, il canale (stabile) e lo stato: non ancora verificato, verifica in corso, Zunta aggiornato, aggiornamento disponibile, download o installazione in corso, installato in attesa di riavvio, oppure non riuscito con il motivo. Dopo una verifica è indicata l’ora.",
      keywords: ["versione", "versione installata", "stato aggiornamento", "canale stabile", "aggiornato"],
    },
    "updates.check": {
      title: "Verificare se c’è una nuova versione",
      where: "Aggiornamenti › Verifica aggiornamenti",
      text: "“Verifica aggiornamenti” chiede subito se esiste una versione più recente; se la verifica non riesce il pulsante diventa “Riprova”.",
      keywords: ["verifica", "controlla aggiornamenti", "nuova versione", "update", "cercare aggiornamenti"],
    },
    "updates.release-notes": {
      title: "Note di rilascio",
      where: "Aggiornamenti › Versione",
      text: "Quando c’è un aggiornamento compaiono il suo numero di versione, la data e le note di rilascio, cioè cosa cambia.",
      keywords: ["note di rilascio", "novità", "changelog", "cosa cambia", "release notes"],
    },
    "updates.download-install": {
      title: "Scaricare e installare",
      where: "Aggiornamenti › Scarica e installa",
      text: "“Scarica e installa” scarica l’aggiornamento mostrando l’avanzamento e lo installa. Se qualcosa va storto, “Riprova lo scaricamento” ricomincia; la versione attuale resta quella in uso.",
      keywords: ["scaricare", "installare", "download", "installazione", "avanzamento"],
    },
    "updates.restart": {
      title: "Riavviare per usare la nuova versione",
      where: "Aggiornamenti › Riavvia Zunta",
      text: "Installato l’aggiornamento, “Riavvia Zunta” chiude e riapre l’app nella nuova versione. Se un salvataggio locale non è riuscito il riavvio resta bloccato finché non lo risolvi; le modifiche non ancora sul cloud sono salvate sul dispositivo e partono dopo il riavvio.",
      keywords: ["riavvio", "riavviare", "restart", "salvataggio", "modifiche non salvate"],
    },
    "updates.notices": {
      title: "Avvisi e novità",
      where: "Aggiornamenti",
      text: "Quando la verifica trova una versione nuova, in alto compare “Aggiornamento … disponibile” (poi “Riavvia per aggiornare”) che porta a questa pagina. Dopo un aggiornamento, alla prima apertura Zunta mostra una volta le novità della versione; “Ho capito” le chiude.",
      keywords: ["avviso", "notifica", "novità", "cosa c’è di nuovo", "aggiornamento disponibile"],
    },
    "updates.auto-check": {
      title: "Verifica automatica all’avvio",
      where: "Aggiornamenti › Verifica automaticamente all’avvio",
      text: "Con la casella attiva Zunta controlla a ogni avvio se c’è una nuova versione. È solo una verifica: nulla viene scaricato o installato senza la tua conferma. La stessa scelta è anche in Preferenze.",
      keywords: ["automatico", "avvio", "verifica automatica", "disattivare aggiornamenti", "controllo"],
    },
    "updates.signature": {
      title: "Aggiornamenti firmati",
      where: "Aggiornamenti",
      text: "Ogni aggiornamento è firmato: se la firma non corrisponde Zunta lo rifiuta e resta alla versione attuale. Per un problema con un aggiornamento il collegamento “Supporto” in fondo apre la pagina per scriverci.",
      keywords: ["firma", "sicurezza", "verificato", "problema aggiornamento", "supporto"],
    },
  },
};

export default content;
