#!/usr/bin/env python3
"""The language server's part of `make bench`: zemls driven over its pipes
as an editor drives it.

- diagnostics after one-character edits (a digit of a description changed
  and changed back) of the bank example and generated 1 MB and 20 MB
  projects: time from sending the change to its publishDiagnostics, p50
  and p95;
- definition and hover at jump values and node types, p95;
- a workspace of 1,000 generated documents opened one after another: time
  to the first workspace/symbol answer;
- resident memory of the server per open document, against the document's
  size.

Usage: python3 bench/zemls_bench.py BUILD_DIR
"""
import json
import os
import re
import subprocess
import sys
import threading
import time

try:
    import queue
except ImportError:  # Python 2.7
    import Queue as queue

BUILD = sys.argv[1] if len(sys.argv) > 1 else 'build'
ZEMLS = os.path.join(BUILD, 'zemls')
DOCGEN = os.path.join(BUILD, 'bench', 'docgen')
DOCS = os.path.join(BUILD, 'bench', 'docs')
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Server(object):
    def __init__(self, root):
        self.process = subprocess.Popen([ZEMLS], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, bufsize=0)
        self.next_id = 1
        # A reader of its own, as editors have: the server's writes never
        # wait on ours.
        self.inbox = queue.Queue()
        reader = threading.Thread(target=self.read_all)
        reader.daemon = True
        reader.start()
        self.request('initialize', {
            'rootUri': 'file://' + root,
            'capabilities': {'general': {'positionEncodings': ['utf-16']}}})
        self.notify('initialized', {})

    def send(self, message):
        body = json.dumps(message, ensure_ascii=False).encode('utf-8')
        self.process.stdin.write(b'Content-Length: %d\r\n\r\n' % len(body) + body)

    def read_all(self):
        try:
            while True:
                self.inbox.put(self.read_one())
        except (RuntimeError, ValueError, IOError):
            self.inbox.put(None)

    def receive(self):
        message = self.inbox.get(timeout=600)
        if message is None:
            raise RuntimeError('zemls ended')
        return message

    def read_one(self):
        header = b''
        while not header.endswith(b'\r\n\r\n'):
            byte = self.process.stdout.read(1)
            if not byte:
                raise RuntimeError('zemls ended')
            header += byte
        length = int(re.search(br'Content-Length: (\d+)', header).group(1))
        body = b''
        while len(body) < length:
            body += self.process.stdout.read(length - len(body))
        return json.loads(body.decode('utf-8'))

    def notify(self, method, params):
        self.send({'jsonrpc': '2.0', 'method': method, 'params': params})

    def request(self, method, params):
        ident = self.next_id
        self.next_id += 1
        self.send({'jsonrpc': '2.0', 'id': ident, 'method': method, 'params': params})
        while True:
            message = self.receive()
            if message.get('id') == ident:
                return message.get('result')

    def wait_diagnostics(self, uri, version):
        while True:
            message = self.receive()
            if (message.get('method') == 'textDocument/publishDiagnostics' and
                    message['params']['uri'] == uri and
                    message['params'].get('version') == version):
                return message['params']['diagnostics']

    def rss_kb(self):
        with open('/proc/%d/status' % self.process.pid) as status:
            for line in status:
                if line.startswith('VmRSS:'):
                    return int(line.split()[1])
        return 0

    def close(self):
        self.request('shutdown', None)
        self.notify('exit', None)
        self.process.wait()


def text_of(path):
    data = open(path, 'rb').read()
    return data.decode('gbk')


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100.0 * (len(ordered) - 1))))]


def position(text, offset):
    line = text.count('\n', 0, offset)
    start = text.rfind('\n', 0, offset) + 1
    return {'line': line, 'character': len(text[start:offset].encode('utf-16-le')) // 2}


def edits_bench(label, path, edits):
    root = os.path.dirname(path)
    server = Server(root)
    text = text_of(path)
    uri = 'file://' + path
    before = server.rss_kb()
    started = time.time()
    server.notify('textDocument/didOpen', {'textDocument': {
        'uri': uri, 'languageId': 'xml', 'version': 1, 'text': text}})
    server.wait_diagnostics(uri, 1)
    opened = (time.time() - started) * 1000
    rss = server.rss_kb() - before
    # A digit inside the last description of the middle of the text: the
    # edit a user makes while typing.
    middle = text.find('<Desp>', len(text) // 2) + len('<Desp>')
    at = position(text, middle)
    times = []
    version = 1
    for i in range(edits):
        version += 1
        change = {'range': {'start': at, 'end': at}, 'text': '9'} if i % 2 == 0 else \
            {'range': {'start': at, 'end': {'line': at['line'], 'character': at['character'] + 1}},
             'text': ''}
        sent = time.time()
        server.notify('textDocument/didChange', {
            'textDocument': {'uri': uri, 'version': version}, 'contentChanges': [change]})
        server.wait_diagnostics(uri, version)
        times.append((time.time() - sent) * 1000)
    # Definition and hover at jump values and node types along the text.
    places = [m.start() + 6 for m in re.finditer(r'<RET\d>', text)]
    places = places[::max(1, len(places) // 200)][:200]
    types = [m.start() + 6 for m in re.finditer(r'<Type>', text)]
    types = types[::max(1, len(types) // 200)][:200]
    lookups = {'definition': [], 'hover': []}
    for method, where in (('definition', places), ('hover', types)):
        for offset in where:
            params = {'textDocument': {'uri': uri}, 'position': position(text, offset)}
            sent = time.time()
            server.request('textDocument/' + method, params)
            lookups[method].append((time.time() - sent) * 1000)
    server.close()
    size_mb = len(text.encode('gbk')) / 1e6
    print('%-16s %7.2f MB  open %8.1f ms  edit p50 %8.1f ms  p95 %8.1f ms  '
          'definition p95 %6.2f ms  hover p95 %6.2f ms  rss +%6.1f MB (x%.1f)' % (
              label, size_mb, opened, percentile(times, 50), percentile(times, 95),
              percentile(lookups['definition'] or [0], 95),
              percentile(lookups['hover'] or [0], 95),
              rss / 1024.0, rss / 1024.0 / size_mb if size_mb else 0))
    sys.stdout.flush()


def workspace_bench(count):
    folder = os.path.join(DOCS, 'lsp-workspace-%d' % count)
    if not os.path.isdir(folder):
        subprocess.check_call([DOCGEN, 'project', '--documents', str(count),
                               '--segments', '1', '--trades', '2', '--steps', '3',
                               '--nodes', '9', '-o', folder])
    files = sorted(os.path.join(folder, name) for name in os.listdir(folder))
    texts = [text_of(path) for path in files]
    total = sum(len(t.encode('gbk')) for t in texts)
    server = Server(folder)
    before = server.rss_kb()
    started = time.time()
    for path, text in zip(files, texts):
        server.notify('textDocument/didOpen', {'textDocument': {
            'uri': 'file://' + path, 'languageId': 'xml', 'version': 1, 'text': text}})
    symbols = server.request('workspace/symbol', {'query': 'T'})
    first = (time.time() - started) * 1000
    rss = server.rss_kb() - before
    server.close()
    print('workspace of %d documents (%.1f MB): first workspace/symbol answer after %.0f ms '
          '(%d symbols); rss +%.1f MB, %.0f KB per document' % (
              count, total / 1e6, first, len(symbols), rss / 1024.0, rss / float(count)))


def main():
    for program in (ZEMLS, DOCGEN):
        if not os.access(program, os.X_OK):
            sys.exit('bench: %s is missing' % program)
    if not os.path.isdir(DOCS):
        os.makedirs(DOCS)
    for name, mb in (('project-1mb', 1), ('project-20mb', 20)):
        path = os.path.join(DOCS, name + '.xml')
        if not os.path.exists(path):
            subprocess.check_call([DOCGEN, 'project', '--mb', str(mb), '-o', path])
    print('zemls: times from sending a change to its diagnostics; medians are p50')
    edits_bench('bank example', os.path.join(SOURCE, 'examples', 'zbank.xml'), 40)
    edits_bench('project 1 MB', os.path.abspath(os.path.join(DOCS, 'project-1mb.xml')), 40)
    edits_bench('project 20 MB', os.path.abspath(os.path.join(DOCS, 'project-20mb.xml')), 20)
    workspace_bench(1000)


if __name__ == '__main__':
    main()
