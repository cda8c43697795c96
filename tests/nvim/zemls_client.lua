-- What both Neovim tests do with zemls: start it as a user's configuration
-- would (offering UTF-8 positions through clangd's offsetEncoding, which
-- Neovim 0.7 takes from the answer, or nothing, which means UTF-16), open
-- documents in it, place the cursor and ask. Loaded with dofile; returns
-- start(check, zemls, options) -> a client, or nil when it did not start.
return function(check, zemls, options)
  local capabilities = nil
  if options.offer_utf8 then
    capabilities = vim.tbl_extend('force', vim.lsp.protocol.make_client_capabilities(),
                                  { offsetEncoding = { 'utf-8' } })
  end
  local id = vim.lsp.start_client({
    name = 'zemls',
    cmd = { zemls },
    root_dir = options.root_dir,
    init_options = options.init_options,
    capabilities = capabilities,
    on_init = function(client, result)
      if result.offsetEncoding then client.offset_encoding = result.offsetEncoding end
    end,
  })
  check(id ~= nil, 'the client starts')
  if id == nil then return nil end
  local client = vim.lsp.get_client_by_id(id)
  vim.wait(5000, function() return client.initialized end, 10)
  check(client.initialized, 'the server answers initialize')

  local session = { id = id, client = client }

  function session.open(path)
    vim.cmd('edit! ' .. vim.fn.fnameescape(path))
    local buffer = vim.api.nvim_get_current_buf()
    vim.lsp.buf_attach_client(buffer, id)
    return buffer
  end

  -- The position params of the cursor `delta` bytes after the first `needle`.
  function session.place(buffer, needle, delta)
    vim.cmd('buffer ' .. buffer)
    local lines = vim.api.nvim_buf_get_lines(buffer, 0, -1, false)
    for number, line in ipairs(lines) do
      local column = line:find(needle, 1, true)
      if column then
        vim.api.nvim_win_set_cursor(0, { number, column - 1 + delta })
        return vim.lsp.util.make_position_params(0, client.offset_encoding)
      end
    end
    error(needle .. ' not found')
  end

  -- The result and the error of one request, within ten seconds.
  function session.request(method, params, buffer)
    local answers = vim.lsp.buf_request_sync(buffer, method, params, 10000)
    local answer = answers and answers[id]
    return answer and answer.result, answer and answer.error
  end

  function session.stop()
    vim.lsp.stop_client(id)
    vim.wait(5000, function() return vim.lsp.client_is_stopped(id) end, 10)
  end

  return session
end
