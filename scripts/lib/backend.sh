# The backend stand-in for scripts/run and scripts/test: a PostgreSQL cluster in .local/backend/pg
# (initdb as an unprivileged user), and the server with settings generated there, outside the
# repository's tracked files. Sourced after common.sh, not run.
#
#   backend_start <profile>   create what is missing, start the cluster (if it is not running) and
#                             the profile's server (restarted, so it is the fresh build)
#   backend_stop              stop the server, and the cluster if backend_start started it
#   backend_publish_terms <profile> <version> <sha256>
#
# Profiles: "run" serves the page on the ports of settings/build.json with database zunta;
# "test" takes free ports and database zunta_test, so tests never touch the run profile's data.

BACKEND_STATE="$ROOT/.local/backend"
BACKEND_PG="$BACKEND_STATE/pg"
BACKEND_PG_DATA="$BACKEND_PG/data"
# Each checkout gets its own cluster port, so two clones on one machine do not meet.
BACKEND_PG_PORT="${ZUNTA_PG_PORT:-$((55000 + $(printf '%s' "$ROOT" | cksum | cut -d ' ' -f 1) % 1000))}"
BACKEND_ADMIN=zunta_admin
BACKEND_BIN="$BUILD/backend/zunta-backend"
BACKEND_CLUSTER_STARTED=0
BACKEND_PROFILE=

backend_fail() {
  printf 'backend: %s\n' "$*" >&2
  return 1
}

backend_pg_bin() {
  local dir
  dir="$(pg_config --bindir 2>/dev/null || true)"
  if [ ! -x "$dir/initdb" ]; then
    dir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
  fi
  [ -x "$dir/initdb" ] || backend_fail "PostgreSQL's server programs (initdb, pg_ctl) are not installed" || return 1
  printf '%s\n' "$dir"
}

# PostgreSQL refuses to run as root; as root we run it as the postgres system user.
backend_as_db_user() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

backend_secret() {
  od -An -tx1 -N32 /dev/urandom | tr -d ' \n'
}

# A secret kept in a file readable by this user only, created on first use.
backend_secret_file() {
  local file="$1"
  if [ ! -s "$file" ]; then
    (umask 077 && backend_secret >"$file")
  fi
  cat "$file"
}

backend_cluster_init() {
  [ -f "$BACKEND_PG_DATA/PG_VERSION" ] && return 0
  local bin
  bin="$(backend_pg_bin)" || return 1
  mkdir -p "$BACKEND_PG"
  chmod 755 "$BACKEND_STATE" "$BACKEND_PG"
  local password
  password="$(backend_secret_file "$BACKEND_PG/admin-password")"
  backend_secret_file "$BACKEND_PG/authenticator-password" >/dev/null
  rm -rf "$BACKEND_PG_DATA"
  mkdir -p "$BACKEND_PG_DATA"
  if [ "$(id -u)" -eq 0 ]; then
    id -u postgres >/dev/null 2>&1 ||
      backend_fail "the system user postgres is missing (it comes with Debian's postgresql package)" || return 1
    chown postgres: "$BACKEND_PG_DATA"
    runuser -u postgres -- test -w "$BACKEND_PG_DATA" ||
      backend_fail "the user postgres cannot reach $BACKEND_PG_DATA; put the repository where other users can read (not under a private home)" ||
      return 1
  fi
  chmod 700 "$BACKEND_PG_DATA"
  # initdb wants the data folder empty, so the password file goes beside it briefly.
  local pwfile="$BACKEND_PG/.initdb-password"
  (umask 077 && printf '%s\n' "$password" >"$pwfile")
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$pwfile"; fi
  log "Creating the PostgreSQL cluster in $BACKEND_PG_DATA"
  if ! backend_as_db_user "$bin/initdb" -D "$BACKEND_PG_DATA" -U "$BACKEND_ADMIN" --pwfile="$pwfile" \
      --auth-host=scram-sha-256 --auth-local=scram-sha-256 --encoding=UTF8 --locale=C.UTF-8 >"$BACKEND_PG/initdb.log" 2>&1; then
    rm -f "$pwfile"
    cat "$BACKEND_PG/initdb.log" >&2
    rm -rf "$BACKEND_PG_DATA"
    backend_fail "initdb failed"
    return 1
  fi
  rm -f "$pwfile"
  backend_as_db_user tee -a "$BACKEND_PG_DATA/postgresql.conf" >/dev/null <<EOF

# The stand-in's cluster: loopback TCP only, no socket files.
listen_addresses = '127.0.0.1'
port = $BACKEND_PG_PORT
unix_socket_directories = ''
max_connections = 200
synchronous_commit = off
log_min_messages = warning
EOF
}

backend_psql() {
  local database="$1"
  shift
  PGPASSWORD="$(cat "$BACKEND_PG/admin-password")" psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 \
    -p "$BACKEND_PG_PORT" -U "$BACKEND_ADMIN" -d "$database" "$@"
}

backend_cluster_running() {
  local bin
  bin="$(backend_pg_bin)" || return 1
  [ -f "$BACKEND_PG_DATA/PG_VERSION" ] && backend_as_db_user "$bin/pg_ctl" -D "$BACKEND_PG_DATA" status >/dev/null 2>&1
}

backend_cluster_start() {
  backend_cluster_init || return 1
  backend_cluster_running && return 0
  local bin
  bin="$(backend_pg_bin)" || return 1
  log "Starting PostgreSQL on 127.0.0.1:$BACKEND_PG_PORT"
  if ! backend_as_db_user "$bin/pg_ctl" -D "$BACKEND_PG_DATA" -l "$BACKEND_PG_DATA/server.log" -w -t 60 \
      -o "-p $BACKEND_PG_PORT" start >/dev/null; then
    tail -n 20 "$BACKEND_PG_DATA/server.log" >&2 || true
    backend_fail "PostgreSQL did not start (is port $BACKEND_PG_PORT taken? ZUNTA_PG_PORT picks another)"
    return 1
  fi
  BACKEND_CLUSTER_STARTED=1
}

backend_cluster_stop() {
  backend_cluster_running || return 0
  local bin
  bin="$(backend_pg_bin)" || return 1
  log "Stopping PostgreSQL"
  backend_as_db_user "$bin/pg_ctl" -D "$BACKEND_PG_DATA" -m fast -w -t 60 stop >/dev/null
}

backend_database_ensure() {
  local name="$1"
  if [ -z "$(backend_psql postgres -tA -c "select 1 from pg_database where datname = '$name'")" ]; then
    backend_psql postgres -c "create database $name"
  fi
}

# A value of settings/build.json.
backend_build_setting() {
  node -e 'const s = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")); process.stdout.write(String(s[process.argv[2]] ?? ""))' \
    "${ZUNTA_SETTINGS:-$ROOT/settings/build.json}" "$1"
}

backend_url_port() {
  node -e 'const u = new URL(process.argv[1]); process.stdout.write(u.port || (u.protocol === "https:" ? "443" : "80"))' "$1"
}

# The profile's database: the run profile's own, every other profile the test one.
backend_database_name() {
  if [ "$1" = run ]; then printf 'zunta\n'; else printf 'zunta_test\n'; fi
}

# Writes <profile>/settings.json from the profile's secrets and the cluster's passwords.
backend_write_settings() {
  local profile="$1" dir="$BACKEND_STATE/$1"
  mkdir -p "$dir"
  chmod 700 "$dir"
  local api_port=0 file_port=0 database key confirm=false
  database="$(backend_database_name "$profile")"
  if [ "$profile" = run ]; then
    api_port="$(backend_url_port "$(backend_build_setting backendUrl)")"
    file_port="$(backend_url_port "$(backend_build_setting fileServiceUrl)")"
    key="$(backend_build_setting backendPublishableKey)"
    [ "${ZUNTA_REQUIRE_EMAIL_CONFIRMATION:-0}" = 1 ] && confirm=true
  else
    key="sb_publishable_$(backend_secret_file "$dir/publishable-key")"
  fi
  local page_port="${ZUNTA_PORT:-4173}"
  (umask 077 && \
  ZB_API_PORT="$api_port" ZB_FILE_PORT="$file_port" ZB_DB_PORT="$BACKEND_PG_PORT" ZB_DB_NAME="$database" \
  ZB_ADMIN="$BACKEND_ADMIN" ZB_ADMIN_PASSWORD="$(cat "$BACKEND_PG/admin-password")" \
  ZB_AUTH_PASSWORD="$(cat "$BACKEND_PG/authenticator-password")" \
  ZB_JWT="$(backend_secret_file "$dir/jwt-secret")" ZB_FILE_SECRET="$(backend_secret_file "$dir/file-signing-secret")" \
  ZB_KEY="$key" ZB_CONFIRM="$confirm" ZB_DIR="$dir" ZB_MIGRATIONS="$ROOT/backend/migrations" ZB_PAGE_PORT="$page_port" \
  node -e '
    const e = process.env;
    const settings = {
      listenAddress: "127.0.0.1",
      apiPort: Number(e.ZB_API_PORT),
      filePort: Number(e.ZB_FILE_PORT),
      database: {
        host: "127.0.0.1", port: Number(e.ZB_DB_PORT), name: e.ZB_DB_NAME,
        adminUser: e.ZB_ADMIN, adminPassword: e.ZB_ADMIN_PASSWORD, authenticatorPassword: e.ZB_AUTH_PASSWORD,
      },
      jwtSecret: e.ZB_JWT,
      publishableKey: e.ZB_KEY,
      fileSigningSecret: e.ZB_FILE_SECRET,
      redirectAllowList: [
        `http://127.0.0.1:${e.ZB_PAGE_PORT}/`, `http://localhost:${e.ZB_PAGE_PORT}/`,
        "http://127.0.0.1:5173/", "http://localhost:5173/",
      ],
      requireEmailConfirmation: e.ZB_CONFIRM === "true",
      outboxDir: `${e.ZB_DIR}/outbox`,
      filesDir: `${e.ZB_DIR}/files`,
      migrationsDir: e.ZB_MIGRATIONS,
      logRequests: false,
    };
    require("fs").writeFileSync(`${e.ZB_DIR}/settings.json`, JSON.stringify(settings, null, 2) + "\n");
  ')
}

backend_server_pid() {
  local pidfile="$BACKEND_STATE/$1/server.pid"
  [ -f "$pidfile" ] || return 1
  local pid
  pid="$(cat "$pidfile")"
  kill -0 "$pid" 2>/dev/null && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "zunta-backend" ] || return 1
  printf '%s\n' "$pid"
}

backend_server_stop() {
  local profile="$1" pid
  pid="$(backend_server_pid "$profile")" || { rm -f "$BACKEND_STATE/$profile/server.pid"; return 0; }
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  rm -f "$BACKEND_STATE/$profile/server.pid"
}

backend_server_start() {
  local profile="$1" dir="$BACKEND_STATE/$1"
  [ -x "$BACKEND_BIN" ] || backend_fail "$BACKEND_BIN is not built" || return 1
  backend_server_stop "$profile"
  backend_write_settings "$profile"
  log "Starting the backend stand-in ($profile)"
  : >"$dir/server.log"
  "$BACKEND_BIN" --settings "$dir/settings.json" >"$dir/server.out" 2>"$dir/server.log" &
  local pid=$!
  echo "$pid" >"$dir/server.pid"
  local ready=
  for _ in $(seq 1 300); do
    ready="$(grep -m1 '^zunta-backend ready ' "$dir/server.out" 2>/dev/null || true)"
    [ -n "$ready" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$ready" ]; then
    kill -KILL "$pid" 2>/dev/null || true
    rm -f "$dir/server.pid"
    cat "$dir/server.log" >&2
    backend_fail "the backend stand-in did not start (log: $dir/server.log)"
    return 1
  fi
  # The addresses it bound, for the test harness and the benchmark.
  printf '%s\n' "$ready" | node -e '
    const line = require("fs").readFileSync(0, "utf8");
    const api = / api=(\S+)/.exec(line)[1], files = / files=(\S+)/.exec(line)[1];
    require("fs").writeFileSync(process.argv[1], JSON.stringify({ apiUrl: api, fileUrl: files }) + "\n");
  ' "$dir/runtime.json"
  printf '%s\n' "$ready"
}

# Builds the server (and any further targets named) without the rest of the project.
backend_build() {
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$BUILD" --target zunta-backend "$@"
}

backend_start() {
  local profile="$1"
  backend_cluster_start || return 1
  backend_database_ensure "$(backend_database_name "$profile")" || return 1
  BACKEND_PROFILE="$profile"
  backend_server_start "$profile"
}

backend_stop() {
  [ -n "$BACKEND_PROFILE" ] && backend_server_stop "$BACKEND_PROFILE"
  BACKEND_PROFILE=
  if [ "$BACKEND_CLUSTER_STARTED" = 1 ]; then
    backend_cluster_stop
    BACKEND_CLUSTER_STARTED=0
  fi
}

backend_publish_terms() {
  local profile="$1" version="$2" sha="$3"
  "$BACKEND_BIN" --settings "$BACKEND_STATE/$profile/settings.json" publish-terms "$version" "$sha"
}
