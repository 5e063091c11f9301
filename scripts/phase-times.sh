# Sourced by the build and test scripts: `nb_phase NAME COMMAND...` runs a command and notes its
# wall minutes and processor minutes (user + system of every process it waited for) in the
# file NB_PHASE_LOG names, when it names one; `nb_phase_summary` prints that file as a table.
# Sets NB_CPU to the processor seconds of the processes this shell has waited for. `times`
# must run in this shell itself: in a command substitution it would count the subshell's.
nb_cpu_now() {
  local f
  f=$(mktemp)
  times >"$f"
  NB_CPU=$(awk 'NR == 2 { n = split($0, t, " "); s = 0
                          for (i = 1; i <= n; i++) { split(t[i], p, "m"); s += p[1] * 60 + p[2] }
                          printf "%.1f\n", s }' "$f")
  rm -f "$f"
}

nb_phase() {
  local name=$1
  shift
  local w0=$SECONDS c0 c1 rc=0
  nb_cpu_now
  c0=$NB_CPU
  "$@" || rc=$?
  nb_cpu_now
  c1=$NB_CPU
  local w=$((SECONDS - w0))
  if [ -n "${NB_PHASE_LOG:-}" ]; then
    awk -v n="$name" -v w="$w" -v c0="$c0" -v c1="$c1" -v rc="$rc" \
      'BEGIN { printf "%s\t%.1f\t%.1f\t%s\n", n, w / 60, (c1 - c0) / 60, rc }' >>"$NB_PHASE_LOG"
  fi
  return "$rc"
}

nb_phase_summary() {
  [ -n "${NB_PHASE_LOG:-}" ] && [ -f "$NB_PHASE_LOG" ] || return 0
  echo "phase                     minutes  processor-minutes  status"
  awk -F'\t' '{ printf "%-25s %7.1f  %17.1f  %s\n", $1, $2, $3, ($4 == 0 ? "ok" : "failed " $4)
                w += $2; c += $3 }
              END { printf "%-25s %7.1f  %17.1f\n", "all", w, c }' "$NB_PHASE_LOG"
}
