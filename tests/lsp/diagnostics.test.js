// The diagnostics zemls publishes are what `zemc -w all` prints for the
// same document, line for line and place for place: over every document of
// tests/cases and every example, with and without -p3, in UTF-16 and UTF-8.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const { execFileSync } = require('child_process');
const { Client, decode, stopAll, SOURCE, path } = require('./client');

test.after(stopAll);

const ZEMC = process.env.ZEMC_BINARY;

function documents() {
  const cases = path.join(SOURCE, 'tests', 'cases');
  const found = [];
  for (const name of fs.readdirSync(cases).sort()) {
    const file = path.join(cases, name, 'source.xml');
    if (!fs.existsSync(file)) continue;
    const args = fs.readFileSync(path.join(cases, name, 'args'), 'utf8');
    found.push({ file, virtual: /(^|\s)-vt?\b/.test(args) });
  }
  for (const name of ['zbank.xml', 'bankpkg.xml']) {
    found.push({ file: path.join(SOURCE, 'examples', name), virtual: false });
  }
  return found;
}

function rootOf(text) {
  const m = /^(?:\uFEFF)?\s*(?:<\?[\s\S]*?\?>\s*|<!--[\s\S]*?-->\s*)*<([A-Za-z_][\w.-]*)/.exec(text);
  return m ? m[1] : '';
}

// zemc's lines for the document, progress lines left out, each located
// line's place in the client's units.
function zemcLines(doc, bytes, python3, units) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zemls-diag-'));
  const args = [rootOf(doc.text) === 'Package' ? '-m3' : '-m2', '-s' + doc.file,
                '-d' + path.join(dir, 'out.py'), '-w', 'all'];
  if (doc.virtual) args.push('-vt');
  if (python3) args.push('-p3');
  const out = execFileSync(ZEMC, args);
  fs.rmSync(dir, { recursive: true });
  const decoder = new TextDecoder(doc.utf8 ? 'utf-8' : 'gbk');
  const fileLines = bytes.toString('latin1').split('\n');
  const lines = [];
  for (const raw of out.toString('latin1').split('\n')) {
    if (raw === '' || raw.startsWith('ZEMC:')) continue;
    const line = decoder.decode(Buffer.from(raw, 'latin1'));
    const prefix = doc.file + ':';
    if (!line.startsWith(prefix)) {
      lines.push(line);
      continue;
    }
    const m = /^(\d+):(\d+): (.*)$/.exec(line.slice(prefix.length));
    const lineBytes = Buffer.from(fileLines[Number(m[1]) - 1] || '', 'latin1');
    const before = decoder.decode(lineBytes.subarray(0, Number(m[2]) - 1));
    const character = units === 'utf-16' ? before.length : Buffer.byteLength(before, 'utf8');
    lines.push(`${Number(m[1]) - 1}:${character}: ${m[3]}`);
  }
  return lines;
}

// The same lines made from the published diagnostics.
function zemlsLines(diagnostics) {
  const lines = [];
  for (const d of diagnostics) {
    // The inline Python compiled by an interpreter: zemc has no such line.
    if (d.source !== 'zemc') continue;
    const placed = d.range.end.line !== d.range.start.line ||
                   d.range.end.character !== d.range.start.character;
    const at = `${d.range.start.line}:${d.range.start.character}: `;
    if (d.severity === 2 || (d.code && d.code.startsWith('W'))) {
      lines.push(`${at}warning: ${d.message} [${d.code}]`);
      continue;
    }
    // zemc prints the place just before the line of the chain that names
    // the element; a bare line may come before that.
    const chain = (d.relatedInformation || []).map((r) => r.message);
    const placing = chain.findIndex((l) => l.startsWith('ERROR: ') && l.endsWith(d.message));
    if (placed) chain.splice(Math.max(placing, 0), 0, `${at}error: ${d.message}`);
    lines.push(...chain);
  }
  return lines;
}

// The document with Chinese text before every element that starts a line:
// each fault then sits after characters of two GBK bytes, three UTF-8
// bytes and one UTF-16 unit each.
function underChinese(file, text, utf8, dir) {
  const moved = text.replace(/\n([ \t]*)</g, '\n$1<!--中文说明--><');
  let bytes;
  try {
    bytes = utf8 ? Buffer.from(moved, 'utf8')
      : execFileSync('iconv', ['-f', 'UTF-8', '-t', 'GBK'], { input: moved, stdio: 'pipe' });
  } catch (e) {
    return null;  // a text GBK cannot hold stays as it is
  }
  const copy = path.join(dir, path.basename(path.dirname(file)) + '.xml');
  fs.writeFileSync(copy, bytes);
  return { file: copy, bytes, text: moved };
}

for (const units of ['utf-16', 'utf-8']) {
  for (const [python3, chinese] of [[false, false], [true, false], [false, true], [true, true]]) {
    const name = `diagnostics equal zemc -w all${python3 ? ' -p3' : ''}` +
                 `${chinese ? ' under Chinese text' : ''} in ${units}`;
    test(name, { timeout: 300000 }, async () => {
      let compared = 0;
      const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zemls-chinese-'));
      for (const each of documents()) {
        let bytes = fs.readFileSync(each.file);
        let { text, utf8 } = decode(bytes);
        const moved = chinese && underChinese(each.file, text, utf8, scratch);
        if (moved) ({ file: each.file, bytes, text } = moved);
        const root = rootOf(text);
        // zemls leaves other documents alone; and a file whose bytes an
        // editor cannot hold as text is not what an editor would send.
        if (root !== 'Project' && root !== 'Package') continue;
        if (text.includes('\uFFFD')) continue;
        const doc = { file: each.file, text, utf8, virtual: each.virtual };
        const expected = zemcLines(doc, bytes, python3, units);
        // Bytes zemc cannot take as text (186 to 188) are not what an
        // editor holds either: it shows them as other characters.
        if (expected.some((line) => /^ERROR: CODE=18[678] /.test(line))) continue;
        const client = new Client(units, path.dirname(each.file), {
          settings: { python3, virtual: each.virtual },
        });
        await client.initialize();
        const opened = await client.open(each.file, text);
        assert.deepStrictEqual(zemlsLines(opened.diagnostics), expected, each.file);
        await client.close();
        ++compared;
      }
      fs.rmSync(scratch, { recursive: true });
      assert.ok(compared >= 60, `only ${compared} documents compared`);
    });
  }
}
