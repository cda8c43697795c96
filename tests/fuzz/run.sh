#!/bin/sh
# Runs the libFuzzer target of BUILD_DIR for SECONDS: first every saved
# crash of tests/fuzz/regressions once, then fuzzing from the seeds (each
# fixture document in the three modes) and the corpus that earlier runs
# grew in BUILD_DIR/fuzz-corpus. A finding stops the run with a nonzero
# status and leaves the input in BUILD_DIR/fuzz-artifacts; keep it as a
# regression file once it is fixed.
set -eu
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$1
seconds=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
fuzzer=$build/compile_fuzzer
corpus=$build/fuzz-corpus
seeds=$build/fuzz-seeds
artifacts=$build/fuzz-artifacts

mkdir -p "$corpus" "$seeds" "$artifacts"
# A seed is a selector byte (0 project, 1 virtual project, 2 package; see
# fuzz_input.h) and a document. They are made afresh from the fixtures on
# every run, so the tree holds no copies of them.
for doc in "$root"/tests/cases/*/source.xml "$root"/examples/*.xml; do
  [ -f "$doc" ] || continue
  case $doc in
    */source.xml) name=$(basename "$(dirname "$doc")") ;;
    *) name=$(basename "$doc" .xml) ;;
  esac
  for mode in 0 1 2; do
    { printf "\\00$mode"; cat "$doc"; } >"$seeds/$name-$mode"
  done
done

regressions=$(find "$root/tests/fuzz/regressions" -type f ! -name '*.md' | sort)
if [ -n "$regressions" ]; then
  echo "compile_fuzzer: replaying $(echo "$regressions" | wc -l) saved findings"
  # shellcheck disable=SC2086
  "$fuzzer" -runs=1 $regressions 2>"$artifacts/replay.log" || {
    cat "$artifacts/replay.log" >&2
    exit 1
  }
fi

echo "compile_fuzzer: fuzzing for $seconds seconds"
exec "$fuzzer" -max_total_time="$seconds" -dict="$root/tests/fuzz/zemc.dict" \
  -artifact_prefix="$artifacts/" -timeout=30 -rss_limit_mb=3072 \
  -max_len=65536 -print_final_stats=1 "$corpus" "$seeds"
