// zemls driven by the protocol library of VS Code, as an editor drives it,
// in each position encoding a client can ask for.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const { spawn } = require('child_process');
const { Client, decode, offsetOf, textAt, stopAll, SOURCE, ZEMLS, path } = require('./client');

test.after(stopAll);

const EXAMPLES = path.join(SOURCE, 'examples');
const ENCODINGS = ['utf-16', 'utf-8', 'legacy-utf-8'];

// The element a location points at: its start tag and the text after it.
function elementAt(client, location, text) {
  const from = offsetOf(text, location.range.start, client.units);
  return text.slice(from, from + 200);
}

for (const encoding of ENCODINGS) {
  test(`the bank workspace in ${encoding}`, { timeout: 60000 }, async () => {
    const client = new Client(encoding, EXAMPLES, { settings: { modules: ['components'] } });
    const init = await client.initialize();
    if (encoding === 'legacy-utf-8') {
      assert.strictEqual(init.offsetEncoding, 'utf-8');
    } else {
      assert.strictEqual(init.capabilities.positionEncoding, encoding);
    }
    const project = await client.open(path.join(EXAMPLES, 'zbank.xml'));
    const packageFile = path.join(EXAMPLES, 'bankpkg.xml');
    const pkg = await client.open(packageFile);
    assert.deepStrictEqual(project.diagnostics, []);
    assert.deepStrictEqual(pkg.diagnostics, []);
    const pkgText = pkg.text;

    // Jumps: a RETn value to its node, True to its step.
    let found = await client.request('textDocument/definition',
      client.at(project, '<RET1>2', 6));
    assert.match(elementAt(client, found[0], project.text), /^<Node>\s*<Id>2<\/Id>/);
    found = await client.request('textDocument/definition', client.at(project, '<True>2', 6));
    assert.match(elementAt(client, found[0], project.text), /^<Step>\s*<Id>2<\/Id>/);

    // Calls: an inline function, a component in the package, a step's
    // RefImpl, and a function in a Python module of the module folders.
    found = await client.request('textDocument/definition',
      client.at(project, '<Target>CheckAmount', 9));
    assert.match(elementAt(client, found[0], project.text),
      /^<PyFunction>\s*<Name>CheckAmount</);
    found = await client.request('textDocument/definition',
      client.at(project, '<Target>bankpkg.Debit', 12));
    assert.strictEqual(found[0].uri, pkg.uri);
    assert.match(elementAt(client, found[0], pkgText), /^<Component>[\s\S]*?<RefImpl>Debit</);
    found = await client.request('textDocument/definition',
      client.at(project, '<RefImpl>bankpkg.CheckAccount', 10));
    assert.match(elementAt(client, found[0], pkgText), /^<Component>[\s\S]*?<RefImpl>CheckAccount</);
    found = await client.request('textDocument/definition',
      client.at(project, '<Target>acct.GetBalance', 9));
    assert.strictEqual(found[0].uri, 'file://' + path.join(EXAMPLES, 'components', 'acct.py'));
    const acct = fs.readFileSync(path.join(EXAMPLES, 'components', 'acct.py'), 'utf8').split('\n');
    assert.match(acct[found[0].range.start.line], /^def GetBalance\(/);

    // References of a component come from every document of the workspace.
    const references = await client.request('textDocument/references', {
      ...client.at(pkg, '<RefImpl>Debit', 2),
      context: { includeDeclaration: false },
    });
    assert.ok(references.length >= 1);
    for (const reference of references) {
      assert.strictEqual(reference.uri, project.uri);
      assert.strictEqual(textAt(client, project.text, reference.range), 'bankpkg.Debit');
    }
    // Who calls a component, across the workspace.
    const [item] = await client.request('textDocument/prepareCallHierarchy',
      client.at(pkg, '<RefImpl>Debit', 2));
    assert.strictEqual(item.name, 'Component(Debit)');
    const incoming = await client.request('callHierarchy/incomingCalls', { item });
    assert.ok(incoming.length >= 1);
    for (const call of incoming) {
      assert.match(call.from.name, /^Trade\(/);
      assert.strictEqual(textAt(client, project.text, call.fromRanges[0]), 'bankpkg.Debit');
    }
    // Every jump to a node, highlighted in its document.
    const highlights = await client.request('textDocument/documentHighlight',
      client.at(project, '<RET1>2', 6));
    assert.ok(highlights.some((h) => textAt(client, project.text, h.range) === '<Node>'));
    assert.ok(highlights.some((h) => textAt(client, project.text, h.range) === '2'));

    // Hover: a node's type and jumps; a PyFunction's decoded Python.
    let hover = await client.request('textDocument/hover',
      client.at(project, '<Type>11', 1, '<Target>acct.GetBalance'));
    assert.match(hover.contents.value, /argument call \(Type 11\): `acct.GetBalance`/);
    assert.match(hover.contents.value, /RET1 → Trade\(Q100\)\.Step\[1\]\.Node\[\d+\]/);
    // On a call target: the function's first lines, as the editor shows them.
    hover = await client.request('textDocument/hover', client.at(project, '<Target>acct.GetBalance', 9));
    assert.match(hover.contents.value, /def GetBalance\(acctNo\):/);
    assert.ok(!hover.contents.value.includes('\uFFFD'));
    const data = await client.request('textDocument/hover', client.at(project, '<Data>', 7));
    const inline = fs.readFileSync(path.join(EXAMPLES, 'inline', 'CheckAmount.py'), 'latin1');
    const firstLine = inline.split('\n')[0];
    assert.ok(data.contents.value.includes(' 1  ' + firstLine), data.contents.value);
    const decoded = await client.request('workspace/executeCommand', {
      command: 'zemls.decodedSource', arguments: [client.at(project, '<Data>', 7)],
    });
    assert.strictEqual(decoded.name, 'CheckAmount');
    assert.ok(decoded.source.startsWith(firstLine));

    // Outline and workspace symbols.
    const symbols = await client.request('textDocument/documentSymbol', { textDocument: { uri: project.uri } });
    assert.strictEqual(symbols.length, 1);
    assert.deepStrictEqual(symbols[0].children.map((s) => s.name), ['Segment QUERY', 'Segment ACCOUNT']);
    const trade = symbols[0].children[1].children.find((s) => s.name === 'Trade(W200)');
    assert.ok(trade && trade.children[0].name === 'Trade(W200).Step[1]');
    assert.strictEqual(textAt(client, project.text, trade.selectionRange), '<Trade>');
    const everywhere = await client.request('workspace/symbol', { query: 'debit' });
    assert.ok(everywhere.some((s) => s.name === 'Component(Debit)' && s.location.uri === pkg.uri));
    assert.ok((await client.request('workspace/symbol', { query: 'W200' })).some((s) => s.name === 'Trade(W200)'));

    // Hints, lenses, folding.
    const hints = await client.request('textDocument/inlayHint', {
      textDocument: { uri: project.uri },
      range: { start: { line: 0, character: 0 }, end: { line: 100000, character: 0 } },
    });
    assert.ok(hints.some((h) => h.label === 'argument call'));
    assert.ok(hints.some((h) => /^→ \S/.test(h.label)));
    const lenses = await client.request('textDocument/codeLens', { textDocument: { uri: pkg.uri } });
    assert.ok(lenses.some((l) => /^[1-9]\d* references?$/.test(l.command.title)));
    const folds = await client.request('textDocument/foldingRange', { textDocument: { uri: project.uri } });
    assert.ok(folds.length > 10);

    assert.strictEqual(await client.close(), 0);
  });
}

// Chinese text before an element on its line: every range lands exactly on
// the element, in every encoding, and an edit moves it with the text.
const CHINESE = `<Project>
  <Name>P</Name><Desp>中文项目</Desp><Author>作者</Author><CreateDate>1</CreateDate><ModifyDate>1</ModifyDate>
  <Segments><Total>1</Total>
    <Segment><Name>S</Name><Desp>段</Desp>
      <PyFunctions><Total>0</Total></PyFunctions>
      <TFDS><Total>1</Total>
        <Trade><Name>T1</Name><Desp>交易</Desp><CreateDate>1</CreateDate><ModifyDate>1</ModifyDate>
          <RefDicts><Total>0</Total></RefDicts>
          <Regulation><Steps><Total>1</Total>
            <Step><Id>1</Id><Desp>扣款</Desp><Quote>0</Quote><RefImpl>none</RefImpl><True>0</True><False>0</False>
              <Implementation><Usage>1</Usage>
                <Nodes><NodeTotal>2</NodeTotal>
                  <Desp>说明</Desp><Node><Id>1</Id><Desp>开始</Desp><Target>start</Target><Type>2</Type><Level>0</Level><Style>0</Style><IsDebug>0</IsDebug>
                    <InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs>
                    <Logic><Total>1</Total><RET1>5</RET1></Logic></Node><Desp>结束</Desp><Node><Id>2</Id><Desp>结束</Desp><Target>ok</Target><Type>3</Type><Level>0</Level><Style>0</Style><IsDebug>0</IsDebug>
                    <InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs>
                    <Logic><Total>0</Total></Logic></Node>
                </Nodes>
              </Implementation>
            </Step>
          </Steps></Regulation>
        </Trade>
      </TFDS>
    </Segment>
  </Segments>
</Project>
`;

for (const encoding of ENCODINGS) {
  test(`ranges after Chinese text in ${encoding}`, { timeout: 30000 }, async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zemls-'));
    const file = path.join(dir, 'chinese.xml');
    const client = new Client(encoding, dir);
    await client.initialize();
    const doc = await client.open(file, CHINESE);
    const codes = doc.diagnostics.map((d) => d.code).sort();
    assert.deepStrictEqual(codes, ['W101', 'W104']);
    for (const d of doc.diagnostics) {
      assert.strictEqual(textAt(client, CHINESE, d.range), '<Node>', JSON.stringify(d));
    }
    const w104 = doc.diagnostics.find((d) => d.code === 'W104');
    assert.strictEqual(w104.range.start.line, 14);
    assert.strictEqual(w104.severity, 2);
    const symbols = await client.request('textDocument/documentSymbol', { textDocument: { uri: doc.uri } });
    const trade = symbols[0].children[0].children[0];
    assert.strictEqual(trade.detail, '交易');
    assert.strictEqual(textAt(client, CHINESE, trade.children[0].children[1].selectionRange), '<Node>');

    // Mend the jump by an edit of one character: RET1 5 becomes 2.
    const at = client.at(doc, '<RET1>5', 6);
    const published = client.nextDiagnostics(doc.uri, 2);
    client.connection.sendNotification('textDocument/didChange', {
      textDocument: { uri: doc.uri, version: 2 },
      contentChanges: [{
        range: { start: at.position, end: { line: at.position.line, character: at.position.character + 1 } },
        text: '2',
      }],
    });
    assert.deepStrictEqual((await published).diagnostics, []);
    const mended = CHINESE.replace('<RET1>5', '<RET1>2');
    const found = await client.request('textDocument/definition', client.at({ ...doc, text: mended }, '<RET1>2', 6));
    assert.strictEqual(textAt(client, mended, found[0].range), '<Node>');
    assert.strictEqual(found[0].range.start.line, 14);
    // A character GBK cannot hold is named at its line, as zemc names it.
    const beyond = client.nextDiagnostics(doc.uri, 3);
    client.connection.sendNotification('textDocument/didChange', {
      textDocument: { uri: doc.uri, version: 3 },
      contentChanges: [{ text: mended.replace('交易', '交易𝄞') }],
    });
    const [fault] = (await beyond).diagnostics;
    assert.strictEqual(fault.code, 'CODE=187');
    assert.strictEqual(fault.message, 'Source line 7 holds a character GBK cannot hold');
    assert.strictEqual(fault.range.start.line, 6);
    assert.strictEqual(await client.close(), 0);
    fs.rmSync(dir, { recursive: true });
  });
}

// Bytes no editor would send: the server answers or stays silent, and goes
// on serving.
test('malformed messages', { timeout: 30000 }, async () => {
  const child = spawn(ZEMLS, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  let out = Buffer.alloc(0);
  child.stdout.on('data', (chunk) => { out = Buffer.concat([out, chunk]); });
  const frame = (body) => `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
  child.stdin.write(frame('{"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{}}'));
  child.stdin.write(frame('{not json'));
  child.stdin.write('Content-Length: zz\r\n\r\n');
  child.stdin.write(frame('{"jsonrpc":"2.0","id":2,"method":"initialize","params":{"capabilities":{}}}'));
  child.stdin.write(frame('{"jsonrpc":"2.0","id":3,"method":"no/such","params":{}}'));
  child.stdin.write(frame('{"jsonrpc":"2.0","id":4,"method":"textDocument/hover","params":{"textDocument":7}}'));
  child.stdin.write(frame('{"jsonrpc":"2.0","id":{"x":1},"method":"shutdown"}'));
  child.stdin.write(frame('[1,2]'));
  child.stdin.write(frame('{"a":' + '['.repeat(1000000) + ']'.repeat(1000000) + '}'));
  child.stdin.write(frame('{"jsonrpc":"2.0","method":"exit"}'));
  const code = await new Promise((resolve) => child.on('exit', resolve));
  // An exit without shutdown ends with status 1.
  assert.strictEqual(code, 1);
  const answers = [];
  let text = out.toString('utf8');
  while (text.length) {
    const m = /^Content-Length: (\d+)\r\n\r\n/.exec(text);
    assert.ok(m, text);
    const body = text.substr(m[0].length, Number(m[1]));
    answers.push(JSON.parse(body));
    text = text.slice(m[0].length + body.length);
  }
  const byId = (id) => answers.find((a) => a.id === id);
  assert.strictEqual(byId(1).error.code, -32002);
  assert.strictEqual(answers.filter((a) => a.error && a.error.code === -32700 && a.id === null).length, 1);
  assert.ok(byId(2).result.capabilities);
  assert.strictEqual(byId(3).error.code, -32601);
  assert.strictEqual(byId(4).error.code, -32602);
  assert.strictEqual(answers.filter((a) => a.error && a.error.code === -32600).length, 3);
});

// Settings from zemls.json, initializationOptions and
// didChangeConfiguration, each key the same in all three.
test('settings', { timeout: 30000 }, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zemls-settings-'));
  fs.writeFileSync(path.join(dir, 'zemls.json'),
    JSON.stringify({ warnings: 'error=W101', python3: true }));
  const file = path.join(fs.realpathSync(dir), 'chinese.xml');
  const client = new Client('utf-16', dir, { settings: { warnings: 'error=W101,no-W104' } });
  await client.initialize();
  let doc = await client.open(file, CHINESE);
  // initializationOptions over zemls.json for the key both give; the
  // warning that is an error fails the compile, as zemc's 189 line says.
  assert.deepStrictEqual(doc.diagnostics.map((d) => [d.code, d.severity]),
                         [['W101', 1], ['CODE=189', 1]]);
  // A word zemc refuses: named once, as zemc names it (with -p3 from
  // zemls.json, both ranges of codes), and every warning is on.
  const published = client.nextDiagnostics(doc.uri, 1);
  client.connection.sendNotification('workspace/didChangeConfiguration',
    { settings: { zemls: { warnings: 'eror' } } });
  const codes = (await published).diagnostics.map((d) => [d.code, d.severity]);
  assert.deepStrictEqual(codes.sort(), [['W101', 2], ['W104', 2]]);
  const refused = client.messages.filter((m) => m.message.includes('"eror"'));
  assert.deepStrictEqual(refused.map((m) => m.message), [
    'ERROR: CODE=191 DESP=-w takes all, error, no-W<code> and error=W<code> ' +
    '(codes W101 to W112 and W201 to W242), not "eror"']);
  client.connection.sendNotification('workspace/didChangeConfiguration',
    { settings: { zemls: { warnings: 'eror', modules: 7 } } });
  await client.request('workspace/symbol', { query: '' });
  assert.strictEqual(client.messages.filter((m) => m.message.includes('"eror"')).length, 1);
  assert.ok(client.messages.some((m) => m.message.includes('setting "modules" has the wrong type')));

  // A coverage file of zemtest: each step and node counted, as lenses.
  fs.writeFileSync(path.join(dir, 'cov.json'), JSON.stringify({
    format: 'zemtest-coverage', version: 1, documents: [{
      path: file, trades: [{ label: 'Trade(T1)', hits: 2, steps: [{
        label: 'Trade(T1).Step[1]', hits: 2, nodes: [
          { label: 'Trade(T1).Step[1].Node[1]', hits: 2 },
          { label: 'Trade(T1).Step[1].Node[2]', hits: 0 }] }] }] }] }));
  client.connection.sendNotification('workspace/didChangeConfiguration',
    { settings: { coverage: 'cov.json' } });
  const lenses = await client.request('textDocument/codeLens', { textDocument: { uri: doc.uri } });
  assert.deepStrictEqual(lenses.map((l) => [textAt(client, CHINESE, l.range), l.command.title]),
    [['<Step>', 'taken ×2'], ['<Node>', 'taken ×2'], ['<Node>', 'never taken']]);
  assert.strictEqual(await client.close(), 0);
  fs.rmSync(dir, { recursive: true });
});

// Inline Python the script's interpreter cannot compile, at its Data, with
// the line inside it; for Python 2.7, and for Python 3 with python3.
test('inline Python that does not compile', { timeout: 30000 }, async () => {
  const source = 'def INLINE_Broken(__REQ__, __RSP__):\n    x = 1\n    print "金额", x\n    return 1\n';
  const hex = Buffer.from(source, 'latin1').toString('hex');
  const text = CHINESE.replace('<PyFunctions><Total>0</Total></PyFunctions>',
    '<PyFunctions><Total>1</Total><PyFunction><Name>Broken</Name><Desp>坏</Desp>' +
    '<CreateDate>1</CreateDate><ModifyDate>1</ModifyDate>' +
    `<Data>${hex}</Data></PyFunction></PyFunctions>`);
  for (const python3 of [false, true]) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zemls-python-'));
    const client = new Client('utf-16', dir, { settings: { python3 } });
    await client.initialize();
    const doc = await client.open(path.join(dir, 'inline.xml'), text);
    const faults = doc.diagnostics.filter((d) => d.source !== 'zemc');
    if (python3) {
      // print "x" is no statement in Python 3.
      assert.strictEqual(faults.length, 1, JSON.stringify(doc.diagnostics));
      assert.match(faults[0].source, /^python3/);
      assert.match(faults[0].message, /^PyFunction Broken line 3: /);
      assert.strictEqual(textAt(client, text, faults[0].range), '<Data>');
    } else {
      assert.deepStrictEqual(faults, []);
    }
    assert.strictEqual(await client.close(), 0);
    fs.rmSync(dir, { recursive: true });
  }
});
