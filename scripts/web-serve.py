#!/usr/bin/env python3
"""Serves the web page's deployable folder (build-web/site) as a web server would: only the files in
that folder, each with its type, the .br or .gz copy when the browser takes it, and caching headers
that let a new build reach players (the service worker keeps the files for offline play).
Usage: scripts/web-serve.py SITE_DIR [PORT] (on 127.0.0.1)"""
import http.server
import os
import sys

TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.png': 'image/png',
    '.webmanifest': 'application/manifest+json',
    '.txt': 'text/plain; charset=utf-8',
}


class Site(http.server.BaseHTTPRequestHandler):
    root = '.'

    def do_GET(self):
        self.send(True)

    def do_HEAD(self):
        self.send(False)

    def send(self, body):
        path = self.path.split('?', 1)[0].split('#', 1)[0]
        name = 'index.html' if path == '/' else path.lstrip('/')
        # One plain name of the folder, nothing under it or beside it, and never a compressed copy
        # asked for by its own name.
        ext = os.path.splitext(name)[1]
        if '/' in name or '\\' in name or name.startswith('.') or ext not in TYPES:
            self.send_error(404)
            return
        file = os.path.join(self.root, name)
        if not os.path.isfile(file):
            self.send_error(404)
            return
        accepted = [e.split(';')[0].strip() for e in self.headers.get('Accept-Encoding', '').split(',')]
        encoding = None
        for enc, suffix in (('br', '.br'), ('gzip', '.gz')):
            if enc in accepted and os.path.isfile(file + suffix):
                file, encoding = file + suffix, enc
                break
        with open(file, 'rb') as f:
            data = f.read()
        self.send_response(200)
        self.send_header('Content-Type', TYPES[ext])
        self.send_header('Content-Length', str(len(data)))
        if encoding:
            self.send_header('Content-Encoding', encoding)
        self.send_header('Vary', 'Accept-Encoding')
        # The names stay the same from build to build: a browser asks again every time (cheaply,
        # with the service worker answering from its cache).
        self.send_header('Cache-Control', 'no-cache')
        self.send_header('X-Content-Type-Options', 'nosniff')
        if name == 'sw.js':
            self.send_header('Service-Worker-Allowed', '/')
        self.end_headers()
        if body:
            self.wfile.write(data)


def main():
    if len(sys.argv) < 2:
        print('usage: web-serve.py SITE_DIR [PORT]', file=sys.stderr)
        return 2
    Site.root = os.path.abspath(sys.argv[1])
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    server = http.server.ThreadingHTTPServer(('127.0.0.1', port), Site)
    print('Serving %s on http://127.0.0.1:%d (Ctrl-C stops)' % (Site.root, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
