// A feature whose pieces have not arrived yet answers with this error, never with a file that
// looks complete.
import { translate } from "../i18n";

export class FeatureUnavailableError extends Error {
  readonly code = "not_available";
  constructor(feature: string) {
    super(translate("Non ancora disponibile: {0}.", [feature]));
    this.name = "FeatureUnavailableError";
  }
}
