# Sourced by the end-to-end scripts: how they wait and how they say where they stand.
#
#   holds_within CONDITION SECONDS   true once CONDITION holds, polled until SECONDS have passed; else false
#   announce TEXT                    prints the seconds since the script started and TEXT
#
# Waits run by the clock, which a loaded machine cannot shorten the way it shortens a count of rounds that
# each take longer than planned. The condition is evaluated here, so it names the caller's variables, never
# positional parameters.
holds_within() {
  local poll_until=$((${EPOCHREALTIME/./} + $2 * 1000000))
  until eval "$1"; do
    ((${EPOCHREALTIME/./} < poll_until)) || return 1
    sleep 0.1
  done
}
# Said as a step starts, so that a run stopped by its timeout shows where it stood.
announce() { printf '[%3d s] %s\n' "$SECONDS" "$*"; }
