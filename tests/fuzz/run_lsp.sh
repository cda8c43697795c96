#!/bin/sh
# Runs the language server's libFuzzer target of BUILD_DIR for SECONDS,
# from its seeds (tests/fuzz/lsp_seeds) and the corpus earlier runs grew in
# BUILD_DIR/lsp-fuzz-corpus. A finding stops the run with a nonzero status
# and leaves the input in BUILD_DIR/lsp-fuzz-artifacts; keep it among the
# seeds once fixed, where every build's lsp_fuzz_seeds test replays it.
set -eu
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$1
seconds=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
corpus=$build/lsp-fuzz-corpus
artifacts=$build/lsp-fuzz-artifacts
mkdir -p "$corpus" "$artifacts"
cp "$root"/tests/fuzz/lsp_seeds/* "$corpus"/
exec "$build/lsp_fuzzer" -max_total_time="$seconds" -max_len=65536 \
  -rss_limit_mb=4096 -artifact_prefix="$artifacts/" "$corpus"
