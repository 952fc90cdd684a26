// The main bundle: the entry module imports it once the language table and the library cache are ready.
import { App } from "./App/App";
import { bootstrap } from "./boot/bootstrap";

bootstrap(App);
