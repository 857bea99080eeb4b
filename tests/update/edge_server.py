# A server for what python3 -m http.server cannot show: redirect chains, a redirect to a
# local file, TLS with a certificate nobody trusts, and hostile or unreliable answers:
#   /endless          a chunked body that never ends
#   /trickle          a 1000-byte body at one byte per second, without a validator
#   /files/NAME       NAME from the --www folder with an ETag, Range and If-Range
#   /cut/N/NAME       the same headers, but the connection closes after N body bytes
#   /stall/N/NAME     the same headers; a whole-file request stalls after N body bytes, a
#                     range request gets the rest at once
import argparse
import hashlib
import http.server
import os
import ssl
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    www = None

    def do_GET(self):
        rng = self.headers.get("Range")
        if rng:
            sys.stderr.write("range %s if-range %s for %s\n" % (rng, self.headers.get("If-Range"), self.path))
            sys.stderr.flush()
        if self.path == "/to-file":
            self.redirect("file:///etc/passwd")
        elif self.path.startswith("/hop"):
            # /hopN answers after N redirects
            left = int(self.path[4:] or 0)
            if left > 0:
                self.redirect("/hop%d" % (left - 1))
            else:
                self.reply(200, b"arrived")
        elif self.path == "/endless":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            chunk = b"x" * 65536
            while True:
                self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
        elif self.path == "/trickle":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            for _ in range(1000):
                self.wfile.write(b"x")
                self.wfile.flush()
                time.sleep(1)
        elif self.path.startswith("/files/"):
            self.file(self.path[len("/files/"):], None)
        elif self.path.startswith("/cut/"):
            n, name = self.path[len("/cut/"):].split("/", 1)
            self.file(name, int(n))
        elif self.path.startswith("/stall/"):
            n, name = self.path[len("/stall/"):].split("/", 1)
            self.file(name, None if rng else int(n), stall=True)
        else:
            self.reply(200, b"hello")

    def file(self, name, cut, stall=False):
        path = os.path.join(self.www, name)
        if not os.path.isfile(path):
            self.reply(404, b"not found")
            return
        with open(path, "rb") as f:
            body = f.read()
        etag = '"%s"' % hashlib.sha256(body).hexdigest()[:16]
        start = 0
        rng = self.headers.get("Range")
        if_range = self.headers.get("If-Range")
        if rng and rng.startswith("bytes=") and rng.endswith("-") and (if_range is None or if_range == etag):
            start = int(rng[6:-1])
            if start >= len(body):
                self.send_response(416)
                self.send_header("Content-Range", "bytes */%d" % len(body))
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(body) - 1, len(body)))
        else:
            self.send_response(200)
        self.send_header("ETag", etag)
        self.send_header("Content-Length", str(len(body) - start))
        if cut is not None:
            self.send_header("Connection", "close")
        self.end_headers()
        part = body[start:] if cut is None else body[start:start + cut]
        self.wfile.write(part)
        self.wfile.flush()
        if cut is not None and stall:
            time.sleep(600)
        if cut is not None:
            self.close_connection = True

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def reply(self, status, body):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


parser = argparse.ArgumentParser()
parser.add_argument("port", type=int)
parser.add_argument("--www")
parser.add_argument("--cert")
parser.add_argument("--key")
args = parser.parse_args()
Handler.www = args.www
server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
server.daemon_threads = True
if args.cert:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
