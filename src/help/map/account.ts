import type { HelpMap } from "../types";

const view = "src/components/Dashboard/ProfileView";

const map: HelpMap = {
  features: [
    { id: "account.menu", refs: [{ file: "src/components/Dashboard/AccountMenu", text: "Area personale" }, { file: "src/components/Dashboard/AccountMenu", text: "translate(\"Esci\")" }] },
    { id: "account.personal-details", refs: [{ file: view, text: "Il tuo nome compare al posto dell'email nel menu dell'account." }] },
    { id: "account.account-details", refs: [{ file: view, text: "Informazioni di sola lettura." }] },
    { id: "account.change-password", refs: [{ file: view, text: "Aggiorna password" }, { file: "src/accounts/profile", text: "La nuova password deve essere diversa da quella attuale." }] },
    { id: "account.sign-out-others", refs: [{ file: view, text: "Esci dagli altri dispositivi" }] },
    { id: "account.remove-device-data", refs: [{ file: view, text: "Rimuovi i dati di Zunta da questo dispositivo" }, { file: "src/data/deviceDataRemoval/index", text: "Elimina definitivamente" }] },
    { id: "account.privacy", refs: [{ file: view, text: "Privacy e condizioni" }] },
  ],
};

export default map;
