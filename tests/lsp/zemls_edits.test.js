// zemls's edits driven by the protocol library of VS Code: rename with
// prepareRename, code actions and commands, in UTF-16 and UTF-8 positions.
// Every WorkspaceEdit applied to the editor's text must give exactly the
// document zemdoc writes for the same edit.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const { spawnSync } = require('child_process');
const { Client, decode, offsetOf, textAt, stopAll, SOURCE, path } = require('./client');

test.after(stopAll);

const ZEMDOC = process.env.ZEMDOC_BINARY;
if (!ZEMDOC) throw new Error('ZEMDOC_BINARY is not set: run this test through ctest');
const EXAMPLES = path.join(SOURCE, 'examples');

// The text with a WorkspaceEdit's edits of one document made.
function applyEdits(client, text, edits) {
  const spans = edits.map((e) => ({
    from: offsetOf(text, e.range.start, client.units),
    to: offsetOf(text, e.range.end, client.units),
    text: e.newText,
  })).sort((a, b) => b.from - a.from);
  for (const s of spans) text = text.slice(0, s.from) + s.text + text.slice(s.to);
  return text;
}

// What zemdoc writes for the same edit, as the editor would show it.
function zemdoc(args) {
  const run = spawnSync(ZEMDOC, args);
  assert.strictEqual(run.status, 0, run.stderr.toString());
  return decode(run.stdout).text;
}

// A workspace of its own: the bank examples, and a copy of the Project
// whose node 21 fails over to node 77, which the step does not have, on a
// line where Chinese text (a comment, in GBK) stands before the value.
function workspace() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zemls-edits-'));
  for (const name of ['zbank.xml', 'bankpkg.xml']) {
    fs.copyFileSync(path.join(EXAMPLES, name), path.join(dir, name));
  }
  const bytes = fs.readFileSync(path.join(EXAMPLES, 'zbank.xml')).toString('latin1');
  const from = '<Logic><Total>2</Total><RET0>9</RET0><RET1>9</RET1></Logic>';
  assert.ok(bytes.includes(from));
  fs.writeFileSync(path.join(dir, 'broken.xml'),
    Buffer.from(bytes.replace(from, from.replace('<RET0>9<', '<RET0>77<')
      .replace('<Logic>', '<Logic><!--\xD7\xA2\xCA\xCD-->')), 'latin1'));
  return dir;
}

for (const encoding of ['utf-16', 'utf-8']) {
  test(`edits in ${encoding}`, { timeout: 60000 }, async (t) => {
    const dir = workspace();
    const client = new Client(encoding, dir);
    // A failed assertion must not leave the server running the test on.
    t.after(() => { if (client.child.exitCode === null) client.child.kill(); });
    let applied = null;
    client.connection.onRequest('workspace/applyEdit', (params) => {
      applied = params;
      return { applied: true };
    });
    await client.initialize();
    const bankFile = path.join(dir, 'zbank.xml');
    const pkgFile = path.join(dir, 'bankpkg.xml');
    const project = await client.open(bankFile);
    const pkg = await client.open(pkgFile);

    // Node 20 of W200's step 2, below lines of Chinese text: its Id, and
    // the handler's RET0 that names it.
    const onId = client.at(project, '<Id>20</Id>', 4);
    const prepared = await client.request('textDocument/prepareRename', onId);
    assert.strictEqual(textAt(client, project.text, prepared.range), '20');
    assert.strictEqual(prepared.placeholder, '20');
    const expected = zemdoc(['rename', bankFile, 'Trade(W200).Step[2].Node[20]', '40']);
    for (const place of [onId, client.at(project, '<RET0>20', 6)]) {
      const edit = await client.request('textDocument/rename', { ...place, newName: '40' });
      assert.deepStrictEqual(Object.keys(edit.changes), [project.uri]);
      assert.strictEqual(applyEdits(client, project.text, edit.changes[project.uri]), expected);
    }
    await assert.rejects(client.request('textDocument/rename', { ...onId, newName: '21' }),
      /Trade\(W200\)\.Step\[2\]\.Node\[21\]: the new Id 21 is another node's/);
    await assert.rejects(client.request('textDocument/prepareRename',
      client.at(project, '<Desp>', 7)), /nothing to rename here/);

    // A component renamed from a call in the Project: the package and the
    // Project change as zemdoc changes them.
    const call = client.at(project, '<Target>bankpkg.Debit', 17);
    assert.strictEqual((await client.request('textDocument/prepareRename', call)).placeholder,
      'Debit');
    const edit = await client.request('textDocument/rename', { ...call, newName: 'Withdraw' });
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'zemls-zemdoc-'));
    for (const name of ['zbank.xml', 'bankpkg.xml']) {
      fs.copyFileSync(path.join(dir, name), path.join(copy, name));
    }
    zemdoc(['rename', path.join(copy, 'bankpkg.xml'), path.join(copy, 'zbank.xml'),
      'Component(Debit)', 'Withdraw', '--in-place']);
    assert.strictEqual(applyEdits(client, pkg.text, edit.changes[pkg.uri]),
      decode(fs.readFileSync(path.join(copy, 'bankpkg.xml'))).text);
    assert.strictEqual(applyEdits(client, project.text, edit.changes[project.uri]),
      decode(fs.readFileSync(path.join(copy, 'zbank.xml'))).text);

    // The near-miss jump: its fix is the preferred quick fix, and the same
    // bytes as zemdoc fix; the warning can be suppressed in zemls.json.
    const brokenFile = path.join(dir, 'broken.xml');
    const broken = await client.open(brokenFile);
    const warning = broken.diagnostics.find((d) => d.code === 'W101');
    assert.ok(warning, JSON.stringify(broken.diagnostics));
    const actions = await client.request('textDocument/codeAction', {
      textDocument: { uri: broken.uri }, range: warning.range,
      context: { diagnostics: [warning] },
    });
    const fix = actions.find((a) => a.isPreferred && a.kind === 'quickfix');
    assert.match(fix.title, /RET0 jumps to node 77, which does not exist: jump to 7 instead/);
    assert.strictEqual(applyEdits(client, broken.text, fix.edit.changes[broken.uri]),
      zemdoc(['fix', brokenFile]));
    const renumber = actions.filter((a) => a.kind === 'refactor.rewrite');
    assert.deepStrictEqual(renumber.map((a) => a.title),
      ['Renumber the nodes of Trade(W200).Step[2] 1, 2, 3, ...',
       'Renumber the steps of Trade(W200) 1, 2, 3, ...']);
    // Run when chosen: the edit comes as workspace/applyEdit, and answered.
    for (const [action, args] of [[renumber[0], ['--trade', 'W200', '--step', '2']],
                                  [renumber[1], ['--trade', 'W200']]]) {
      const done = await client.request('workspace/executeCommand', action.command);
      assert.deepStrictEqual(applied.edit, done);
      assert.strictEqual(applyEdits(client, broken.text, done.changes[broken.uri]),
        zemdoc(['renumber', brokenFile, ...args]));
    }
    const suppress = actions.find((a) => a.command && a.command.command === 'zemls.suppress');
    await client.request('workspace/executeCommand', suppress.command);
    assert.deepStrictEqual(JSON.parse(fs.readFileSync(path.join(dir, 'zemls.json'), 'utf8')),
      { warnings: 'all,no-W101' });

    // The inline functions as a folder of Python files, and back: the files
    // are zemdoc's, and the edit of a changed one is zemdoc's.
    const extracted = await client.request('workspace/executeCommand', {
      command: 'zemls.extractSources', arguments: [{ uri: project.uri }, 'inline'],
    });
    assert.strictEqual(extracted.folder, path.join(dir, 'inline'));
    zemdoc(['python', bankFile, '--extract', path.join(copy, 'inline')]);
    for (const name of ['CheckAmount.py', 'IsLargeAmount.py']) {
      assert.ok(fs.readFileSync(path.join(dir, 'inline', name))
        .equals(fs.readFileSync(path.join(copy, 'inline', name))), name);
    }
    for (const folder of [dir, copy]) {
      fs.appendFileSync(path.join(folder, 'inline', 'IsLargeAmount.py'), '    # checked\n');
    }
    const back = await client.request('workspace/executeCommand', {
      command: 'zemls.applySources', arguments: [{ uri: project.uri }, 'inline'],
    });
    assert.deepStrictEqual(applied.edit, back);
    assert.strictEqual(applyEdits(client, project.text, back.changes[project.uri]),
      zemdoc(['python', bankFile, '--apply', path.join(copy, 'inline')]));

    // An inline function's Python: opened by command, written back by
    // command through workspace/applyEdit.
    const inFunction = client.at(project, '<Name>CheckAmount', 7);
    const sourceActions = await client.request('textDocument/codeAction', {
      textDocument: { uri: project.uri }, range: { start: inFunction.position, end: inFunction.position },
      context: { diagnostics: [] },
    });
    const open = sourceActions.find((a) => a.command && a.command.command === 'zemls.decodedSource');
    assert.strictEqual(open.title, 'Edit the Python of PyFunction CheckAmount');
    const shown = await client.request('workspace/executeCommand', open.command);
    const changed = shown.source.replace('return', 'return  ') + '# 改过\n';
    const written = await client.request('workspace/executeCommand', {
      command: 'zemls.setSource', arguments: [inFunction, changed],
    });
    assert.deepStrictEqual(applied.edit, written);
    const after = applyEdits(client, project.text, written.changes[project.uri]);
    await client.connection.sendNotification('textDocument/didChange', {
      textDocument: { uri: project.uri, version: 2 }, contentChanges: [{ text: after }],
    });
    const again = await client.request('workspace/executeCommand', open.command);
    assert.strictEqual(again.source, changed);
    await assert.rejects(client.request('workspace/executeCommand', {
      command: 'zemls.setSource', arguments: [inFunction, 'x = "\u20ac"\n'],
    }), /PyFunction CheckAmount: line 1: a character GBK cannot hold/);

    assert.strictEqual(await client.close(), 0);
    fs.rmSync(dir, { recursive: true });
    fs.rmSync(copy, { recursive: true });
  });
}
