# A throwaway Wine for the Windows tests: a fresh 32-bit prefix, an X server of its own (Xvfb on a
# free display) and a persistent wineserver, so that each test program starts in a fraction of a
# second. Source it, then:
#
#   wine_env_start        creates the prefix, starts Xvfb and wineserver, boots the prefix once
#                         and waits until its RPC service runs (fails, saying so, if it does not
#                         within 30 s); exports WINEPREFIX, WINEARCH, WINEDEBUG, WINEDLLOVERRIDES
#                         and DISPLAY
#   wine_env_register B   registers build folder B's K57260.dll and k57260-desktop.exe
#   wine_env_run_limited S PROGRAM ARGS...
#                         runs PROGRAM under Wine for at most S seconds
#   wine_env_stop         ends every process it started, by its id, and removes the prefix
#
# wine_env_start sets an EXIT trap that calls wine_env_stop (and makes INT and TERM exit), so that
# a failing command under `set -e` or an interrupted run leaves nothing running; a caller with
# traps of its own calls wine_env_stop from them.
#
# Wine's services (wineboot starts them, and they outlive it) inherit the output of the process
# that started them: they are started here with their output on /dev/null, or whatever reads a
# test's output (ctest) would wait for them to end.

wine_env_prefix=""
wine_env_xvfb_pid=""
wine_env_server_pid=""

wine_env_start() {
  wine_env_prefix=$(mktemp -d "${TMPDIR:-/tmp}/k57260-wine-XXXXXX")
  # An interrupted run ends through its EXIT trap as well.
  trap wine_env_stop EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  export WINEPREFIX=$wine_env_prefix/prefix
  mkdir "$WINEPREFIX"  # the server keys itself to the prefix's folder, so it must exist first
  export WINEARCH=win32
  export WINEDEBUG=-all
  # No Mono, no Gecko: Wine would offer to download them. No debugger either: a program that
  # crashes would wait for its dialog on the X server until a time limit ends it; without one it
  # ends at once, failing its test.
  export WINEDLLOVERRIDES="mscoree=;mshtml=;winedbg.exe=d"

  # Xvfb picks a free display itself and writes its number once it listens.
  local display_file=$wine_env_prefix/display
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$display_file" \
    </dev/null >/dev/null 2>&1 &
  wine_env_xvfb_pid=$!
  local waited=0
  until [ -s "$display_file" ]; do
    if ! kill -0 "$wine_env_xvfb_pid" 2>/dev/null || ((waited++ > 100)); then
      echo "wine-env: Xvfb did not start" >&2
      return 1
    fi
    sleep 0.1
  done
  export DISPLAY=:$(tr -d '[:space:]' <"$display_file")

  # -f keeps the server in the foreground, so that its id is the one recorded here.
  wineserver -f -p </dev/null >/dev/null 2>&1 &
  wine_env_server_pid=$!
  # The prefix is made by the first program run in it, which boots it as well (its services
  # start). `wineboot --init` here would boot it a second time and leave a second services.exe
  # answering beside the first: a service started by one then reports to the other, and its start
  # fails ("Service request timeout", "Service database locked").
  wine wineboot </dev/null >/dev/null 2>&1
  # No window manager runs on this display: told that windows are managed, Wine would wait some
  # 2 seconds for each captioned window it hides or destroys to be withdrawn.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
  # COM starts local servers through the RPC service. The boot starts it, and once running it
  # stays for the prefix's life; it is waited for here (and started if it stopped), so that no
  # test meets it still starting.
  wine_env_wait_for_service rpcss 30 || return 1
  # A user's class keys exist on Windows before anything registers there.
  wine reg add 'HKCU\Software\Classes\CLSID' /f </dev/null >/dev/null 2>&1
  wine reg add 'HKCU\Software\Classes\TypeLib' /f </dev/null >/dev/null 2>&1
}

# Waits until the prefix's service NAME runs, starting it if it is stopped, for at most SECONDS;
# says so and fails if it never does.
wine_env_wait_for_service() {
  local name=$1 seconds=$2 state="" end=$((SECONDS + $2))
  while ((SECONDS < end)); do
    state=$(wine sc query "$name" </dev/null 2>/dev/null | sed -n 's/^ *STATE *: *[0-9]* *//p')
    case $state in
      RUNNING*) return 0 ;;
      STOPPED*) timeout 20 wine net start "$name" </dev/null >/dev/null 2>&1 || true ;;
      *) sleep 0.2 ;;
    esac
  done
  echo "wine-env: the service $name did not start within $seconds s (state: ${state:-unknown})" >&2
  return 1
}

# Registers BUILD's K57260.dll (regsvr32) and simulated applications (k57260-desktop.exe
# /RegServer) machine-wide, as an installer does: Wine's COM reads the machine's classes only.
# Says which one failed, and fails.
wine_env_register() {
  local build=$1
  if ! wine regsvr32 /s "$(winepath -w "$build/K57260.dll")" </dev/null >/dev/null 2>&1; then
    echo "wine-env: regsvr32 K57260.dll failed" >&2
    return 1
  fi
  if ! wine "$build/k57260-desktop.exe" /RegServer </dev/null >/dev/null 2>&1; then
    echo "wine-env: k57260-desktop.exe /RegServer failed" >&2
    return 1
  fi
}

# Runs `wine PROGRAM ARGS...` for at most SECONDS and returns its exit status, or 4 (saying so)
# when it outlasted them. In the background, waited for: a signal to the caller (an interrupt, a
# caller's time limit) then ends the prefix at once, the program with it, and so does the limit,
# so that a call that never returns cannot hold a build.
wine_env_run_limited() {
  local seconds=$1 status=0
  shift
  timeout --kill-after=10 "$seconds" wine "$@" </dev/null &
  wait $! || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "wine-env: $(basename "$1") did not end within $seconds seconds" >&2
    status=4
  fi
  return "$status"
}

wine_env_stop() {
  trap - EXIT INT TERM
  # The prefix's own processes (services, explorer) end with its server; -k asks the server of
  # this prefix only.
  if [ -n "$wine_env_server_pid" ]; then
    wineserver -k </dev/null >/dev/null 2>&1 || true
    kill "$wine_env_server_pid" 2>/dev/null || true
    wait "$wine_env_server_pid" 2>/dev/null || true
  fi
  if [ -n "$wine_env_xvfb_pid" ]; then
    kill "$wine_env_xvfb_pid" 2>/dev/null || true
    wait "$wine_env_xvfb_pid" 2>/dev/null || true
  fi
  [ -n "$wine_env_prefix" ] && rm -rf "$wine_env_prefix"
  wine_env_prefix="" wine_env_server_pid="" wine_env_xvfb_pid=""
}
