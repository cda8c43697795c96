// A client of zemls built on the protocol library of VS Code: starts the
// server, keeps the diagnostics it publishes, and speaks in the position
// encoding a test asks for.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const rpc = require('vscode-jsonrpc/node');

function need(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run this test through ctest`);
  return value;
}

const ZEMLS = need('ZEMLS_BINARY');
const SOURCE = need('ZEMC_SOURCE_DIR');

// A file's text as an editor shows it: UTF-8 where it says so, else GBK.
function declaresUtf8(bytes) {
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) return true;
  const head = bytes.subarray(0, 200).toString('latin1').trimStart();
  if (!head.startsWith('<?xml')) return false;
  const decl = head.slice(0, head.indexOf('?>') + 1);
  const m = /encoding\s*=\s*["']([^"']*)["']/.exec(decl);
  return !!m && /^utf-?8$/i.test(m[1]);
}

function decode(bytes) {
  const utf8 = declaresUtf8(bytes);
  const text = new TextDecoder(utf8 ? 'utf-8' : 'gbk').decode(bytes);
  return { text: text.replace(/^\uFEFF/, ''), utf8 };
}

// The JS string offset of a position in a client's units.
function offsetOf(text, position, units) {
  const lines = text.split(/(?<=\r\n|\n|\r(?!\n))/);
  let offset = 0;
  for (let i = 0; i < position.line; ++i) offset += lines[i].length;
  const line = lines[position.line] || '';
  if (units === 'utf-16') return offset + position.character;
  let bytes = 0;
  let i = 0;
  for (const ch of line) {
    if (bytes >= position.character) break;
    bytes += Buffer.byteLength(ch, 'utf8');
    i += ch.length;
  }
  return offset + i;
}

function textAt(client, text, range) {
  return text.slice(offsetOf(text, range.start, client.units),
                    offsetOf(text, range.end, client.units));
}

// Every server started, so that a failed test cannot leave one running
// (and the test runner waiting for it).
const started = new Set();
function stopAll() {
  for (const child of started) child.kill('SIGKILL');
  started.clear();
}

class Client {
  constructor(encoding, root, options = {}) {
    this.encoding = encoding;
    this.root = root;
    this.child = spawn(ZEMLS, [], { stdio: ['pipe', 'pipe', 'inherit'] });
    started.add(this.child);
    this.child.on('exit', () => started.delete(this.child));
    this.exited = new Promise((resolve) => this.child.on('exit', (code) => resolve(code)));
    this.connection = rpc.createMessageConnection(
      new rpc.StreamMessageReader(this.child.stdout),
      new rpc.StreamMessageWriter(this.child.stdin));
    this.diagnostics = new Map();
    this.waiting = [];
    this.messages = [];
    this.connection.onNotification('textDocument/publishDiagnostics', (params) => {
      this.diagnostics.set(params.uri, params);
      this.waiting = this.waiting.filter((w) => !w(params));
    });
    this.connection.onNotification('window/showMessage', (params) => this.messages.push(params));
    this.connection.onNotification('window/logMessage', () => {});
    this.connection.listen();
    this.options = options;
  }

  async initialize() {
    const general = this.encoding === 'legacy-utf-8' ? {} : { positionEncodings: [this.encoding] };
    const capabilities = { general, textDocument: { inlayHint: {} } };
    if (this.encoding === 'legacy-utf-8') capabilities.offsetEncoding = ['utf-8'];
    const result = await this.connection.sendRequest('initialize', {
      processId: process.pid,
      rootUri: this.root ? 'file://' + this.root : null,
      capabilities,
      initializationOptions: this.options.settings || null,
    });
    this.connection.sendNotification('initialized', {});
    this.units = this.encoding === 'utf-16' ? 'utf-16' : 'utf-8';
    return result;
  }

  uri(file) { return 'file://' + file; }

  // Opens a file as an editor would, and waits for its diagnostics.
  async open(file, text) {
    if (text === undefined) text = decode(fs.readFileSync(file)).text;
    const uri = this.uri(file);
    const published = this.nextDiagnostics(uri, 1);
    this.connection.sendNotification('textDocument/didOpen', {
      textDocument: { uri, languageId: 'xml', version: 1, text },
    });
    return { uri, text, diagnostics: (await published).diagnostics };
  }

  nextDiagnostics(uri, version) {
    return new Promise((resolve) => {
      this.waiting.push((params) => {
        if (params.uri !== uri || params.version !== version) return false;
        resolve(params);
        return true;
      });
    });
  }

  // The position of `text`'s offset (in UTF-16 code units of the JS
  // string) in this client's units.
  position(text, offset) {
    const before = text.slice(0, offset);
    const line = before.split(/\r\n|\r|\n/).length - 1;
    const start = Math.max(before.lastIndexOf('\n'), before.lastIndexOf('\r')) + 1;
    const column = before.slice(start);
    return {
      line,
      character: this.units === 'utf-16' ? column.length : Buffer.byteLength(column, 'utf8'),
    };
  }

  // The place just inside the first `needle` after `after`.
  at(doc, needle, delta = 0, after = '') {
    const from = after ? doc.text.indexOf(after) : 0;
    const found = doc.text.indexOf(needle, from);
    if (found < 0) throw new Error(`${needle} not in the document`);
    return { textDocument: { uri: doc.uri }, position: this.position(doc.text, found + delta) };
  }

  request(method, params) { return this.connection.sendRequest(method, params); }

  async close() {
    await this.connection.sendRequest('shutdown');
    this.connection.sendNotification('exit');
    const code = await this.exited;
    this.connection.dispose();
    return code;
  }
}

module.exports = { Client, decode, offsetOf, textAt, SOURCE, ZEMLS, path };
