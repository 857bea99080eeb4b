# A server for what python3 -m http.server cannot show: redirect chains, a redirect to a
# local file, and TLS with a certificate nobody trusts.
import http.server
import ssl
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/to-file":
            self.redirect("file:///etc/passwd")
        elif self.path.startswith("/hop"):
            # /hopN answers after N redirects
            left = int(self.path[4:] or 0)
            if left > 0:
                self.redirect("/hop%d" % (left - 1))
            else:
                self.reply(200, b"arrived")
        else:
            self.reply(200, b"hello")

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


server = http.server.HTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
