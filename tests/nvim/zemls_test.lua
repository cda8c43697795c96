-- zemls in headless Neovim, started by vim.lsp.start_client as a user's
-- configuration starts it: diagnostics, definition, references, hover and
-- symbols on the bank examples and on a document with Chinese text before
-- its elements, once in UTF-16 and once in UTF-8 positions.
-- Run: nvim --headless --clean -c "luafile zemls_test.lua" with
-- ZEMLS_BINARY and ZEMC_SOURCE_DIR set; the exit status is the number of
-- failed checks (at most 100), 0 when all pass.
local zemls = os.getenv('ZEMLS_BINARY')
local source = os.getenv('ZEMC_SOURCE_DIR')
local failures = 0

local function check(ok, what)
  if not ok then
    failures = failures + 1
    io.stderr:write('FAILED: ' .. what .. '\n')
  end
end

if not zemls or not source then
  io.stderr:write('ZEMLS_BINARY and ZEMC_SOURCE_DIR must be set\n')
  vim.cmd('cquit 101')
end

-- The documents are GBK: Neovim is told so, as the README says.
vim.o.fileencodings = 'ucs-bom,utf-8,gbk'
local examples = source .. '/examples'
local folder = vim.fn.tempname()
vim.fn.mkdir(folder, 'p')
local chinese = folder .. '/chinese.xml'
vim.fn.writefile(vim.fn.readfile(source .. '/tests/nvim/chinese.xml', 'b'), chinese, 'b')

local start = dofile(source .. '/tests/nvim/zemls_client.lua')

local function run(offer_utf8)
  local session = start(check, zemls, { offer_utf8 = offer_utf8, root_dir = examples,
                                        init_options = { modules = { 'components' } } })
  if session == nil then return end
  local client = session.client
  local wanted = offer_utf8 and 'utf-8' or 'utf-16'
  check(client.offset_encoding == wanted, 'position encoding ' .. tostring(client.offset_encoding))
  local open, place, request = session.open, session.place, session.request

  -- The text a location starts with, cut in the client's units.
  local function text_at(location, length)
    local buffer = vim.uri_to_bufnr(location.uri)
    vim.fn.bufload(buffer)
    local line = vim.api.nvim_buf_get_lines(buffer, location.range.start.line,
                                            location.range.start.line + 1, false)[1]
    local column = location.range.start.character
    if client.offset_encoding == 'utf-16' then
      column = vim.str_byteindex(line, column, true)
    end
    return line:sub(column + 1, column + length)
  end

  local bank = open(examples .. '/zbank.xml')
  local package = open(examples .. '/bankpkg.xml')

  local result = request('textDocument/definition', place(bank, '<RET1>2', 6), bank)
  check(result and #result == 1 and text_at(result[1], 6) == '<Node>',
        'definition of a RETn value is its node')
  result = request('textDocument/definition', place(bank, '<Target>bankpkg.Debit', 12), bank)
  check(result and result[1].uri == vim.uri_from_bufnr(package) and
        text_at(result[1], 11) == '<Component>', 'definition of a component call')
  result = request('textDocument/references', vim.tbl_extend('force',
                   place(bank, '<True>2', 6), { context = { includeDeclaration = true } }), bank)
  check(result and #result >= 2, 'references of a step')
  result = request('textDocument/hover', place(bank, '<Data>', 7), bank)
  check(result and result.contents.value:find('```python', 1, true) ~= nil,
        'hover on Data shows its Python')
  result = request('textDocument/documentSymbol',
                   { textDocument = vim.lsp.util.make_text_document_params(bank) }, bank)
  check(result and result[1].name == 'Project' and #result[1].children == 2,
        'the outline of a project')
  result = request('workspace/symbol', { query = 'Debit' }, bank)
  local named = false
  for _, symbol in ipairs(result or {}) do
    if symbol.name == 'Component(Debit)' then named = true end
  end
  check(named, 'workspace symbols name the package components')

  -- Chinese before an element: the findings sit on the element.
  local buffer = open(chinese)
  vim.wait(10000, function() return #vim.diagnostic.get(buffer) >= 2 end, 10)
  local found = vim.diagnostic.get(buffer)
  check(#found == 2, 'two findings in the Chinese document, got ' .. #found)
  for _, diagnostic in ipairs(found) do
    local line = vim.api.nvim_buf_get_lines(buffer, diagnostic.lnum, diagnostic.lnum + 1, false)[1]
    -- vim.diagnostic holds byte columns, whatever the client's units.
    check(line:sub(diagnostic.col + 1, diagnostic.col + 6) == '<Node>',
          'a finding sits on its Node: ' .. diagnostic.message)
  end
  result = request('textDocument/definition', place(buffer, '<RET1>5', 6), buffer)
  check(result == nil or #result == 0, 'a jump to a missing node has no definition')
  result = request('textDocument/hover', place(buffer, '<Id>2', 1), buffer)
  check(result and result.contents.value:find('结束', 1, true) ~= nil,
        'hover names a node by its Chinese description')

  session.stop()
  vim.cmd('bufdo bwipeout!')
end

-- A Lua error must end Neovim too, or headless Neovim would wait forever.
for _, offer_utf8 in ipairs({ false, true }) do
  local ok, why = pcall(run, offer_utf8)
  check(ok, tostring(why))
end
io.stderr:write(string.format('%d failed\n', failures))
vim.cmd('cquit ' .. math.min(failures, 100))
