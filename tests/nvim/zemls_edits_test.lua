-- zemls's edits in headless Neovim, through vim.lsp.start_client: a rename
-- and the preferred quick fix, each WorkspaceEdit applied by Neovim's own
-- vim.lsp.util.apply_workspace_edit, must leave the buffer exactly as
-- zemdoc writes the document; once in UTF-16 and once in UTF-8 positions.
-- Run: nvim --headless --clean -c "luafile zemls_edits_test.lua" with
-- ZEMLS_BINARY, ZEMDOC_BINARY and ZEMC_SOURCE_DIR set; the exit status is
-- the number of failed checks (at most 100), 0 when all pass.
local zemls = os.getenv('ZEMLS_BINARY')
local zemdoc = os.getenv('ZEMDOC_BINARY')
local source = os.getenv('ZEMC_SOURCE_DIR')
local failures = 0

local function check(ok, what)
  if not ok then
    failures = failures + 1
    io.stderr:write('FAILED: ' .. what .. '\n')
  end
end

if not zemls or not zemdoc or not source then
  io.stderr:write('ZEMLS_BINARY, ZEMDOC_BINARY and ZEMC_SOURCE_DIR must be set\n')
  vim.cmd('cquit 101')
end

vim.o.fileencodings = 'ucs-bom,utf-8,gbk'
vim.o.hidden = true

-- A workspace of its own: the bank Project, and a copy whose node 21 fails
-- over to node 77, which its step does not have.
local folder = vim.fn.tempname()
vim.fn.mkdir(folder, 'p')
local bank = folder .. '/zbank.xml'
local broken = folder .. '/broken.xml'
local bytes = vim.fn.readfile(source .. '/examples/zbank.xml', 'b')
vim.fn.writefile(bytes, bank, 'b')
local from = '<Logic><Total>2</Total><RET0>9</RET0><RET1>9</RET1></Logic>'
local to = '<Logic><Total>2</Total><RET0>77</RET0><RET1>9</RET1></Logic>'
local changed = {}
for i, line in ipairs(bytes) do
  local at = line:find(from, 1, true)
  changed[i] = at and (line:sub(1, at - 1) .. to .. line:sub(at + #from)) or line
end
vim.fn.writefile(changed, broken, 'b')

-- What zemdoc writes for an edit, as the editor shows it (UTF-8 lines).
local function zemdoc_lines(args)
  local out = vim.fn.system(vim.list_extend({ zemdoc }, args))
  check(vim.v.shell_error == 0, 'zemdoc ' .. table.concat(args, ' ') .. ': ' .. out)
  local lines = vim.split(vim.fn.iconv(out, 'gbk', 'utf-8'), '\n', true)
  if lines[#lines] == '' then table.remove(lines) end
  return lines
end

local start = dofile(source .. '/tests/nvim/zemls_client.lua')

local function run(offer_utf8)
  local session = start(check, zemls, { offer_utf8 = offer_utf8, root_dir = folder })
  if session == nil then return end
  local client = session.client
  local open, place, request = session.open, session.place, session.request

  local function same(buffer, expected, what)
    local lines = vim.api.nvim_buf_get_lines(buffer, 0, -1, false)
    check(vim.deep_equal(lines, expected), what .. ' leaves the buffer as zemdoc writes it')
  end

  -- Rename node 20 of W200's step 2 from the handler's RET0 that names it.
  local buffer = open(bank)
  local params = place(buffer, '<RET0>20', 6)
  local prepared = request('textDocument/prepareRename', params, buffer)
  check(prepared and prepared.placeholder == '20', 'prepareRename on a jump')
  params.newName = '40'
  local edit = request('textDocument/rename', params, buffer)
  check(edit ~= nil, 'rename answers an edit')
  if edit then vim.lsp.util.apply_workspace_edit(edit, client.offset_encoding) end
  same(buffer, zemdoc_lines({ 'rename', bank, 'Trade(W200).Step[2].Node[20]', '40' }), 'rename')
  params.newName = '21'
  local _, err = request('textDocument/rename', params, buffer)
  check(err and err.message:find("is another node's", 1, true), 'a colliding rename is refused')
  vim.cmd('edit! ' .. vim.fn.fnameescape(bank))

  -- The near-miss jump's preferred quick fix.
  local fixed = open(broken)
  vim.wait(5000, function() return #vim.diagnostic.get(fixed) > 0 end, 10)
  local at = place(fixed, '<RET0>77', 6)
  local actions = request('textDocument/codeAction', {
    textDocument = at.textDocument,
    range = { start = at.position, ['end'] = at.position },
    context = { diagnostics = {} },
  }, fixed) or {}
  local preferred = nil
  for _, action in ipairs(actions) do
    if action.isPreferred and action.kind == 'quickfix' then preferred = action end
  end
  check(preferred ~= nil, 'a preferred quick fix for the jump')
  if preferred then vim.lsp.util.apply_workspace_edit(preferred.edit, client.offset_encoding) end
  same(fixed, zemdoc_lines({ 'fix', broken }), 'the quick fix')
  vim.cmd('edit! ' .. vim.fn.fnameescape(broken))

  session.stop()
end

run(false)
run(true)
vim.cmd('cquit ' .. math.min(failures, 100))
