# A throwaway PostgreSQL for the scores service's tests and load runs:
# Debian's server binaries, a cluster in a temporary folder, listening on
# loopback only, run as an unprivileged user (nobody when we are root).
# Source this file, then:
#   tw_pg_start      starts it and exports TW_PG_URL (no database in the URL)
#   tw_pg_stop       stops it and removes the folder
TW_PG_BIN=${TW_PG_BIN:-/usr/lib/postgresql/15/bin}

tw_pg_as() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

tw_pg_start() {
  if [ ! -x "$TW_PG_BIN/initdb" ]; then
    echo "PostgreSQL binaries not found in $TW_PG_BIN (scripts/deps test installs them)" >&2
    return 1
  fi
  TW_PG_DIR=$(mktemp -d /tmp/tw-postgres.XXXXXX)
  chmod 755 "$TW_PG_DIR"
  [ "$(id -u)" -eq 0 ] && chown nobody "$TW_PG_DIR"
  tw_pg_as "$TW_PG_BIN/initdb" -D "$TW_PG_DIR/data" -U tarrowin -A trust --locale=C -E UTF8 \
    >"$TW_PG_DIR/initdb.log" 2>&1 || { cat "$TW_PG_DIR/initdb.log" >&2; return 1; }
  local port tries=0
  while [ $tries -lt 20 ]; do
    port=$((55000 + RANDOM % 5000))
    if tw_pg_as "$TW_PG_BIN/pg_ctl" -D "$TW_PG_DIR/data" -l "$TW_PG_DIR/server.log" -w -t 30 \
         -o "-c listen_addresses=127.0.0.1 -p $port -k $TW_PG_DIR -c max_connections=300 -c shared_buffers=256MB -c autovacuum_naptime=1s" \
         start >/dev/null 2>&1; then
      export TW_PG_URL="postgresql://tarrowin@127.0.0.1:$port"
      return 0
    fi
    tries=$((tries + 1))
  done
  echo "could not start the throwaway PostgreSQL; its log:" >&2
  cat "$TW_PG_DIR/server.log" >&2
  return 1
}

tw_pg_stop() {
  [ -n "${TW_PG_DIR:-}" ] || return 0
  tw_pg_as "$TW_PG_BIN/pg_ctl" -D "$TW_PG_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$TW_PG_DIR"
  TW_PG_DIR=
}
