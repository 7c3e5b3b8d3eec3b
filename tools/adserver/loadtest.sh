#!/usr/bin/env bash
# A capacity run of the house-ad server on this machine, on demand (not a test):
#   tools/adserver/loadtest.sh sqlite   [CLIENTS] [REQUESTS]   one server on a SQLite file
#   tools/adserver/loadtest.sh postgres [CLIENTS] [REQUESTS]   three servers on one PostgreSQL
# Defaults: 2000 clients, 100000 requests. Everything runs on loopback in a temporary
# folder that is removed at the end; PostgreSQL is started from the packages with
# initdb and pg_ctl (as an unprivileged account when run as root). The per-address
# write limits are lifted (--click-limit 0 --feedback-limit 0): the clients come from
# only 250 loopback addresses, far fewer than real players. Set BUILD to the build folder
# (default build/default).
set -euo pipefail
cd "$(dirname "$0")/../.."
store="${1:-sqlite}"
clients="${2:-2000}"
requests="${3:-100000}"
build="${BUILD:-build/default}"
server="$build/tools/adserver/dino-adserver"
load="$build/tools/adserver/dino-adserver-load"
[ -x "$server" ] && [ -x "$load" ] || { echo "build first: cmake --build --preset default"; exit 1; }
ulimit -n "$(ulimit -Hn)"

work="$(mktemp -d /tmp/dino-load-XXXXXX)"
pids=()
pgbin=""
runas=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ -n "$pgbin" ] && [ -f "$work/data/postmaster.pid" ]; then
    "${runas[@]}" "$pgbin/pg_ctl" -D "$work/data" -m fast -w stop >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

start_server() {  # start_server DB: starts one server on a free port, prints the port
  local log="$work/server-${#pids[@]}.log"
  "$server" --port 0 --db "$1" --click-limit 0 --feedback-limit 0 >"$log.out" 2>"$log" &
  pids+=("$!")
  local port=""
  for _ in $(seq 100); do
    port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$log.out" 2>/dev/null || true)"
    [ -n "$port" ] && break
    sleep 0.05
  done
  [ -n "$port" ] || { echo "server did not start: $(cat "$log")"; exit 1; }
  ports+=("$port")
}

ports=()
case "$store" in
  sqlite)
    start_server "$work/ads.db"
    ;;
  postgres)
    pgbin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)"
    if [ "$(id -u)" -eq 0 ]; then
      account=postgres; id postgres >/dev/null 2>&1 || account=nobody
      chown "$account" "$work"
      runas=(runuser -u "$account" --)
    fi
    "${runas[@]}" "$pgbin/initdb" -D "$work/data" -U dino -A trust -E UTF8 --no-locale --no-sync >/dev/null
    "${runas[@]}" "$pgbin/pg_ctl" -D "$work/data" -l "$work/pg.log" -w \
      -o "-k $work -c listen_addresses='' -c max_connections=200 -c synchronous_commit=off" start >/dev/null
    db="postgresql:///postgres?host=$work&user=dino"
    # One first, so the tables and seed ads are made before the others come up.
    start_server "$db"
    start_server "$db"
    start_server "$db"
    ;;
  *) echo "usage: $0 sqlite|postgres [CLIENTS] [REQUESTS]"; exit 2 ;;
esac

args=()
for port in "${ports[@]}"; do args+=(--target "127.0.0.1:$port"); done
for pid in "${pids[@]}"; do args+=(--pid "$pid"); done
echo "store $store, ${#ports[@]} server process(es)"
"$load" "${args[@]}" --clients "$clients" --requests "$requests"
