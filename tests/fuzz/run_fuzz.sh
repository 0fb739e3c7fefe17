#!/usr/bin/env bash
# Runs one harness over its corpus: run_fuzz.sh <build/bin> <work folder> <harness> <seconds> [extra]
# The corpus grows in <work>/corpus/<harness> (seeded by make_seeds.py on the first run, plus
# the inputs kept in regressions/<harness>/), crash
# inputs land in <work>/artifacts/<harness>/ and the log in <work>/<harness>.log.
set -eu
bin=$1 work=$2 harness=$3 seconds=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
[ -d "$work/seeds" ] || python3 "$here/make_seeds.py" "$work/seeds"
# The threaded job reads the inputs of the source job.
inputs=$harness
[ "$harness" != threaded_job ] || inputs=source_job
mkdir -p "$work/corpus/$harness" "$work/artifacts/$harness"
[ -n "$(ls -A "$work/corpus/$harness")" ] || cp "$work/seeds/$inputs"/* "$work/corpus/$harness/"
# Inputs that once failed stay in the corpus, so every run tries them first.
[ ! -d "$here/regressions/$inputs" ] || cp "$here/regressions/$inputs"/* "$work/corpus/$harness/"
exec "$bin/fuzz_$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=8192 -close_fd_mask=1 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/$harness/" "$@" "$work/corpus/$harness" \
  >"$work/$harness.log" 2>&1
