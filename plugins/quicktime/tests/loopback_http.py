#!/usr/bin/python3
"""HTTP servers on 127.0.0.1 for the movie URL tests, one port per mode:

  range  answers Range requests with 206 and the bytes asked for
  whole  ignores Range and sends the whole file with 200
  slow   answers ranges, a few bytes at a time
  drop   promises the whole file, sends half of it and closes
  404    answers 404 Not Found to everything
  moved  redirects everything to an address outside this machine
  tls    answers ranges over TLS with the certificate and key in ROOT/tls.pem

Usage: loopback_http.py ROOT LOG MODE... ; prints "READY port..." (one port per
mode, in order) once every port listens. Every request is appended to LOG as
"port method path range" and flushed before it is answered.
"""
import http.server
import os
import socketserver
import sys
import threading
import time

root, log_path, modes = sys.argv[1], sys.argv[2], sys.argv[3:]
log_lock = threading.Lock()


def make_handler(mode):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            rng = self.headers.get("Range", "-")
            with log_lock, open(log_path, "a") as log:
                log.write("%d %s %s %s\n" % (self.server.server_address[1], self.command, self.path, rng))
                log.flush()
            path = os.path.join(root, os.path.basename(self.path.split("?")[0]))
            if mode == "moved":
                self.send_response(302)
                self.send_header("Location", "http://192.0.2.1/" + os.path.basename(path))
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if mode == "404" or not os.path.isfile(path):
                body = b"not found"
                self.send_response(404)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return
            with open(path, "rb") as f:
                data = f.read()
            if mode in ("range", "slow") and rng.startswith("bytes="):
                first, _, last = rng[6:].partition("-")
                first = int(first)
                last = min(int(last) if last else len(data) - 1, len(data) - 1)
                if first >= len(data):
                    self.send_response(416)
                    self.send_header("Content-Range", "bytes */%d" % len(data))
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                part = data[first:last + 1]
                self.send_response(206)
                self.send_header("Content-Range", "bytes %d-%d/%d" % (first, last, len(data)))
                self.send_header("Content-Length", str(len(part)))
                self.end_headers()
                if mode == "slow":
                    for i in range(0, len(part), 4096):
                        self.wfile.write(part[i:i + 4096])
                        self.wfile.flush()
                        time.sleep(0.002)
                else:
                    self.wfile.write(part)
                return
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            if mode == "drop":
                self.wfile.write(data[:len(data) // 2])
                self.wfile.flush()
                self.close_connection = True
                return
            self.wfile.write(data)

    return Handler


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # a client that hangs up early is no news


servers = [Server(("127.0.0.1", 0), make_handler("range" if m == "tls" else m)) for m in modes]
for s, m in zip(servers, modes):
    if m == "tls":
        import ssl
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(root, "tls.pem"))
        s.socket = context.wrap_socket(s.socket, server_side=True)
for s in servers:
    threading.Thread(target=s.serve_forever, daemon=True).start()
print("READY " + " ".join(str(s.server_address[1]) for s in servers), flush=True)
sys.stdin.read()  # until the test closes our input
