#!/usr/bin/env bash
# Starts the update's loopback servers on this side of Wine (python3 -m http.server, tinyproxy,
# a TLS server with a certificate made for the run), signs information files with openssl and
# runs the Windows update test program against them; every server is stopped at the end.
# usage: update_under_wine.sh WINE TEST.EXE TRUST.EXE EDGE_SERVER.PY WORKDIR
set -euo pipefail
wine=$1 test_exe=$2 trust_exe=$3 edge=$4 work=$5
rm -rf "$work"
mkdir -p "$work/www" "$work/scratch"
pids=()
trusted=
cleanup() {
  [ -n "$trusted" ] && "$wine" "$trust_exe" remove "$trusted" >/dev/null 2>&1 || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
wait_port() {
  for _ in $(seq 100); do
    python3 -c 'import socket,sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1)' "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "update_under_wine: nothing listens on port $1" >&2; exit 1
}
winpath() { printf 'Z:%s' "${1//\//\\}"; }

http_port=$(free_port)
python3 - "$work/www" <<'PY'
import sys, zipfile
www = sys.argv[1]
with zipfile.ZipFile(www + "/base.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("base/SHARD_Statics.pch", "base statics")
with zipfile.ZipFile(www + "/inc.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("inc/SHARD_Multi.pch", "inc multi")
PY
printf '[AutoUpdate]\r\nVersion=5\r\nBaseVersion=2\r\nBaseDataFile=http://127.0.0.1:%s/base.zip\r\nDatafile=http://127.0.0.1:%s/inc.zip\r\n' \
  "$http_port" "$http_port" >"$work/www/ostvupdt.inf"

# Signed information files: one with a good Ed25519 signature (and the archives' SHA-256), and
# one whose signature was made over other bytes.
openssl genpkey -algorithm ed25519 -out "$work/sign.pem" 2>/dev/null
public_key=$(openssl pkey -in "$work/sign.pem" -pubout -outform DER | tail -c 32 | od -An -tx1 | tr -d ' \n')
sha() { sha256sum "$1" | cut -d' ' -f1; }
{ cat "$work/www/ostvupdt.inf"
  printf 'BaseDataFileSHA256=%s\r\nDatafileSHA256=%s\r\nPublicKey=%s\r\n' \
    "$(sha "$work/www/base.zip")" "$(sha "$work/www/inc.zip")" "$public_key"; } >"$work/www/signed.inf"
openssl pkeyutl -sign -rawin -inkey "$work/sign.pem" -in "$work/www/signed.inf" -out "$work/www/signed.inf.sig"
sed 's/^Version=5/Version=6/' "$work/www/signed.inf" >"$work/www/forged.inf"
cp "$work/www/signed.inf.sig" "$work/www/forged.inf.sig"
(cd "$work/www" && exec python3 -m http.server --bind 127.0.0.1 "$http_port") >"$work/http.log" 2>&1 &
pids+=($!)

proxy_port=$(free_port)
cat >"$work/tinyproxy.conf" <<CONF
Port $proxy_port
Listen 127.0.0.1
Timeout 30
LogFile "$work/tinyproxy.log"
LogLevel Info
PidFile "$work/tinyproxy.pid"
MaxClients 10
Allow 127.0.0.1
CONF
/usr/bin/tinyproxy -d -c "$work/tinyproxy.conf" >"$work/tinyproxy.out" 2>&1 &
pids+=($!)

tls_port=$(free_port)
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 \
  -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1
python3 "$edge" --cert "$work/cert.pem" --key "$work/key.pem" "$tls_port" >"$work/tls.log" 2>&1 &
pids+=($!)

# A second one whose certificate the test puts into the prefix's root store for its run.
trusted_port=$(free_port)
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -addext subjectAltName=DNS:localhost \
  -addext basicConstraints=critical,CA:TRUE -keyout "$work/trusted-key.pem" -out "$work/trusted-cert.pem" >/dev/null 2>&1
trusted=$(winpath "$work/trusted-cert.pem")
"$wine" "$trust_exe" add "$trusted" || { echo "update_under_wine: cannot trust the test's certificate" >&2; exit 1; }
python3 "$edge" --cert "$work/trusted-cert.pem" --key "$work/trusted-key.pem" "$trusted_port" >"$work/trusted.log" 2>&1 &
pids+=($!)

wait_port "$http_port"; wait_port "$proxy_port"; wait_port "$tls_port"; wait_port "$trusted_port"
OSTV_TEST_HTTP=http://127.0.0.1:$http_port/ \
OSTV_TEST_PUBLIC_KEY=$public_key \
OSTV_TEST_PROXY_PORT=$proxy_port \
OSTV_TEST_PROXY_LOG=$(winpath "$work/tinyproxy.log") \
OSTV_TEST_HTTPS=https://127.0.0.1:$tls_port/ \
OSTV_TEST_TRUSTED_PORT=$trusted_port \
OSTV_TEST_CLOSED_PORT=$(free_port) \
  "$wine" "$test_exe"
