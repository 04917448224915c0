# Used by scripts/fuzz: builds the libFuzzer programs with
# clang, AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/ and
# runs them. Needs common.sh.

GRIDLARK_FUZZ_BUILD="$GRIDLARK_ROOT/build-fuzz"
GRIDLARK_FUZZ_DATA="$GRIDLARK_ROOT/tests/fuzz/data"

# Installs clang and its sanitizer runtimes when missing and configures
# build-fuzz/, which writes the list of targets.
gridlark_fuzz_configure() {
  gridlark_install_deps clang libclang-rt-14-dev
  gridlark_configure "$GRIDLARK_FUZZ_BUILD" -DCMAKE_CXX_COMPILER=clang++ -DGRIDLARK_FUZZ=ON \
    -DGRIDLARK_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
  # Brings the build files, and so the list, up to date with the sources.
  ninja -C "$GRIDLARK_FUZZ_BUILD" build.ninja >/dev/null
}

# Prints "name seed-folder" for every target, as the table of targets in
# tests/fuzz/fuzztargets.cpp has them (the build writes the list).
gridlark_fuzz_targets() {
  cat "$GRIDLARK_FUZZ_BUILD/tests/fuzz-targets.txt"
}

# gridlark_fuzz_build [target...]: builds the named programs, or all of them.
gridlark_fuzz_build() {
  if [ $# -eq 0 ]; then
    cmake --build "$GRIDLARK_FUZZ_BUILD" -j "${GRIDLARK_JOBS:-$(nproc)}" --target fuzz_programs
  else
    cmake --build "$GRIDLARK_FUZZ_BUILD" -j "${GRIDLARK_JOBS:-$(nproc)}" --target "${@/#/fuzz_}"
  fi
}

# gridlark_fuzz_run TARGET SEEDS SECONDS RSS_MB: runs one program for about
# SECONDS. It starts by running every input it collected before, its seeds
# and its committed regressions, then mutates them. New inputs worth keeping
# collect in build-fuzz/corpus/TARGET/; an input
# that crashes, leaks, hangs (10 s) or fails a check is written to
# build-fuzz/artifacts/TARGET/ and the run ends with a non-zero status. A
# program that does not end well past its time is killed and fails too.
gridlark_fuzz_run() {
  local target="$1" seeds="$GRIDLARK_FUZZ_DATA/corpus/$2" seconds="$3" rss="$4"
  local corpus="$GRIDLARK_FUZZ_BUILD/corpus/$target" artifacts="$GRIDLARK_FUZZ_BUILD/artifacts/$target"
  local regressions="$GRIDLARK_FUZZ_DATA/regressions/$target"
  mkdir -p "$corpus" "$artifacts" "$regressions"
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
    timeout --kill-after=10 $((seconds + 120)) "$GRIDLARK_FUZZ_BUILD/tests/fuzz_$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb="$rss" -max_len=$((1024 * 1024 + 8)) \
    -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" "$seeds" "$regressions"
}

# The random sequences of steps in the window, undone and redone
# (tests/window/tst_undosequences.cpp), are a target of their own: no
# libFuzzer program (the window's layers are not built for it) but the test
# program of the normal build, run on seeds of its own for a time.
GRIDLARK_UNDO_TARGET=undo_sequences

# gridlark_undo_build: builds the test program in build/.
gridlark_undo_build() {
  gridlark_configure "$GRIDLARK_ROOT/build" >&2
  cmake --build "$GRIDLARK_ROOT/build" -j "${GRIDLARK_JOBS:-$(nproc)}" --target tst_window_undosequences
}

# gridlark_undo_run SECONDS PROCESSES [LOGS]: runs PROCESSES programs at once
# for about SECONDS, with a private home each, on the seeds from
# GRIDLARK_UNDO_FIRST_SEED (or 100000) on: program K takes every
# PROCESSES-th seed from the first plus K. A failing sequence is printed
# shortened, with its seed. With LOGS each program writes to
# LOGS/undo_sequences-K.log and the run ends with one line: the sequences
# that held, or the end of each failing log. The status is non-zero when any
# failed.
gridlark_undo_run() {
  local seconds="$1" processes="$2" logs="${3:-}" base="${GRIDLARK_UNDO_FIRST_SEED:-100000}"
  local status=0 k
  local -a pids=()
  [ -z "$logs" ] || { mkdir -p "$logs" && rm -f "$logs"/undo_sequences-*.log; }
  for ((k = 0; k < processes; k++)); do
    (
      home=$(mktemp -d)
      mkdir -p "$home/run" && chmod 700 "$home/run"
      trap 'rm -rf "$home"' EXIT
      cd "$home"
      run() {
        HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
          XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen TZ=UTC \
          LC_ALL=C.UTF-8 GRIDLARK_UNDO_SEQUENCES=1000000 GRIDLARK_UNDO_SECONDS="$seconds" \
          GRIDLARK_UNDO_FIRST_SEED=$((base + k)) GRIDLARK_UNDO_SEED_STRIDE="$processes" \
          QTEST_FUNCTION_TIMEOUT=$(((seconds + 600) * 1000)) \
          timeout --kill-after=10 $((seconds + 600)) "$GRIDLARK_ROOT/build/tests/tst_window_undosequences" \
          randomSequences
      }
      if [ -z "$logs" ]; then
        run
      else
        run >"$logs/undo_sequences-$k.log" 2>&1
      fi
    ) &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || status=1
  done
  [ -n "$logs" ] || return $status
  local held=0 count log
  for ((k = 0; k < processes; k++)); do
    log="$logs/undo_sequences-$k.log"
    count=$(sed -n 's/.* \([0-9][0-9]*\) sequences of .* held.*/\1/p' "$log" | tail -1)
    if [ -n "$count" ]; then
      held=$((held + count))
    else
      status=1
      echo "fuzz $GRIDLARK_UNDO_TARGET: FAILED (seeds $((base + k)) on, every $processes); the end of $log:"
      tail -n 40 "$log" | sed 's/^/    /'
    fi
  done
  [ $status -ne 0 ] || echo "fuzz $GRIDLARK_UNDO_TARGET: ok, $held sequences from seed $base on"
  return $status
}

# gridlark_fuzz_timed SECONDS: every target for about SECONDS, as many at a
# time as GRIDLARK_JOBS (default: all cores) allows, each logging to
# build-fuzz/logs/TARGET.log. The time per target shrinks when there are too
# many targets for the slots to finish within three minutes. Returns non-zero
# when any target failed, after naming it and showing the end of its log.
gridlark_fuzz_timed() {
  local seconds="$1"
  local slots="${GRIDLARK_JOBS:-$(nproc)}"
  local -a names=() seeds=()
  local name seed
  while read -r name seed; do
    names+=("$name")
    seeds+=("$seed")
  done < <(gridlark_fuzz_targets)
  local count=${#names[@]}
  [ "$count" -gt 0 ] || { echo "no fuzz targets found" >&2; return 1; }
  [ "$slots" -ge 1 ] || slots=1
  [ "$slots" -le "$count" ] || slots=$count
  local rounds=$(((count + slots - 1) / slots))
  # A round costs a few seconds beyond its fuzzing: start-up and the seeds.
  local budget=$((170 / rounds - 6))
  [ "$seconds" -le "$budget" ] || seconds=$budget
  [ "$seconds" -ge 5 ] || seconds=5
  # Every program may hold this much at once without the machine running out.
  local memory_mb
  memory_mb=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
  local rss=$((memory_mb * 2 / 3 / slots))
  [ "$rss" -le 2048 ] || rss=2048

  local logs="$GRIDLARK_FUZZ_BUILD/logs"
  mkdir -p "$logs"
  echo "== fuzzing ${count} targets for ${seconds} s each, ${slots} at a time"
  local i
  rm -f "$logs"/*.status
  for ((i = 0; i < count; i++)); do
    while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do
      wait -n || true
    done
    (
      if gridlark_fuzz_run "${names[i]}" "${seeds[i]}" "$seconds" "$rss" >"$logs/${names[i]}.log" 2>&1; then
        echo 0
      else
        echo $?
      fi >"$logs/${names[i]}.status"
    ) &
  done
  wait

  local failed=()
  for name in "${names[@]}"; do
    if [ "$(cat "$logs/$name.status" 2>/dev/null)" = 0 ]; then
      echo "fuzz $name: ok, $(grep -o 'Done [0-9]* runs' "$logs/$name.log" | tail -1 | cut -d' ' -f2) inputs"
    else
      failed+=("$name")
    fi
  done
  for name in "${failed[@]}"; do
    echo "fuzz $name: FAILED; the end of $logs/$name.log:"
    tail -n 40 "$logs/$name.log" | sed 's/^/    /'
    echo "    Inputs that failed are in $GRIDLARK_FUZZ_BUILD/artifacts/$name/"
  done
  [ ${#failed[@]} -eq 0 ]
}
