#!/usr/bin/env bash
# With no usable WebView2 runtime the program shows the missing-runtime dialog once, and only when
# it is closed writes the start-up report and ends by fail-fast. Ways to have no runtime: no loader
# DLL, a loader DLL without the exports, a loader whose version query fails and, given a package
# folder, Microsoft's own loader on a machine without the runtime (Wine has none), also with the
# loader's browser-folder variable naming an empty folder, and an unrelated DLL in the loader's place.
#   missing_runtime_test.sh PROGRAM HOLLOW_LOADER_DLL STANDIN_DLL DIALOG_PROBE [PACKAGE_DIR UNRELATED_DLL]
# Runs in the Wine session named by DUVREL_WINE_SESSION; the dialog is dismissed with xdotool.
set -uo pipefail
program="$1" hollow="$2" standin="$3" probe="$4" package="${5:-}" unrelated="${6:-}"
session="${DUVREL_WINE_SESSION:?}"
here="$(cd "$(dirname "$0")" && pwd)"
wine_run="$here/../../scripts/wine-run.sh"
DISPLAY="$(cat "$session/display")"
export DISPLAY
report='Failed to setup app: runtime error: Could not find the webview runtime, make sure it is installed'
link='https://developer.microsoft.com/en-us/microsoft-edge/webview2/'
expected_content="Could not find the WebView2 Runtime.

Make sure it is installed or download it from <a href=\"$link\">$link</a>

You may have it installed on another user account, but it is not available for this one."

failures=0
no_stderr="" folder_line=""
fail() { echo "FAIL [$case_name]: $*" >&2; failures=$((failures + 1)); }

error_windows() { xdotool search --name '^Error$' 2>/dev/null | grep -c . ; }

# Ends the program this test started, if it still runs, and cleans up. Wine starts it through a
# chain of launchers, so its processes are found by their working folder: the case's own folder.
stop_program() {
  local dir="$1" runner="$2" proc
  if [ ! -f "$dir/status" ]; then
    for proc in /proc/[0-9]*; do
      [ "$(readlink "$proc/cwd" 2>/dev/null)" = "$dir" ] && kill -KILL "${proc#/proc/}" 2>/dev/null
    done
  fi
  wait "$runner" 2>/dev/null
  rm -rf "$dir"
}

run_case() {
  case_name="$1" dll="$2"
  shift 2
  local dir
  dir="$(mktemp -d "${TMPDIR:-/tmp}/duvrel-missing-runtime-XXXXXX")"
  cp "$program" "$dir/"
  [ -n "$dll" ] && cp "$dll" "$dir/WebView2Loader.dll"
  if [ -n "$no_stderr" ]; then
    # As Explorer starts it, with no standard error (2>&- under Wine leaves one: see
    # startup_failure_test.sh).
    (cd "$dir" && env "$@" "$wine_run" cmd /c start /wait "Z:${dir//\//\\}\\$(basename "$program")" \
       >/dev/null 2>&1
     echo $? >"$dir/status") &
  else
    (cd "$dir" && env "$@" "$wine_run" "./$(basename "$program")" 2>"$dir/stderr.txt" >/dev/null
     echo $? >"$dir/status") &
  fi
  local runner=$!

  local shown=0
  for _ in $(seq 300); do
    [ "$(error_windows)" -gt 0 ] && { shown=1; break; }
    [ -f "$dir/status" ] && break
    sleep 0.1
  done
  if [ "$shown" != 1 ]; then
    fail "no dialog appeared (status $(cat "$dir/status" 2>/dev/null), stderr: $(cat "$dir/stderr.txt"))"
    stop_program "$dir" "$runner"; return
  fi
  sleep 0.5  # a second dialog would have had time to appear
  [ "$(error_windows)" = 1 ] || fail "$(error_windows) dialogs titled Error"
  [ -f "$dir/status" ] && fail "the program ended while the dialog was open"
  grep -q 'Could not find the webview runtime' "$dir/stderr.txt" && fail "reported before the dialog closed"

  # What the dialog says: no owner, the content with its link, one OK button.
  local controls
  controls="$("$wine_run" "$probe" 2>/dev/null | tr -d '\r')"
  grep -qx $'owner\t0' <<<"$controls" || fail "the dialog has an owner: $controls"
  local content
  content="$(awk -F'\t' 'BEGIN{p=0} /^SysLink\t/{p=1; sub(/^SysLink\t/, ""); print; next} /^[A-Za-z]+\t/{p=0} p{print}' <<<"$controls")"
  local expected="$expected_content"
  [ -n "$folder_line" ] && expected="${expected/$'\n\n'/$'\n\n'$folder_line$'\n\n'}"
  [ "$content" = "$expected" ] || fail "content differs: [$content]"
  grep -qx $'Button\tOK' <<<"$controls" || fail "no OK button: $controls"

  xdotool key Return
  for _ in $(seq 300); do [ -f "$dir/status" ] && break; sleep 0.1; done
  [ -f "$dir/status" ] || { fail "still running after the dialog closed"; stop_program "$dir" "$runner"; return; }
  local status
  status="$(cat "$dir/status" 2>/dev/null)"
  # FAST_FAIL: Windows status 0xC0000409, which the Linux side sees as its low byte.
  [ "$status" = 9 ] || fail "exit status '$status', expected 9 (0xC0000409)"
  if [ -z "$no_stderr" ]; then
    [ "$(grep -c -F "$report" "$dir/stderr.txt")" = 1 ] || fail "report not there once: $(cat "$dir/stderr.txt")"
  fi
  [ "$(error_windows)" = 0 ] || fail "a dialog is still open after the program ended"
  wait "$runner" 2>/dev/null
  rm -rf "$dir"
  echo "ok [$case_name]"
}

run_case "no loader DLL" ""
run_case "loader DLL without the exports" "$hollow"
run_case "version query fails" "$standin" DUVREL_STANDIN_FAIL_VERSION=0x80070002

if [ -n "$package" ]; then
  # The packaged program as it ships: these cases are decided by Microsoft's loader, not ours.
  program="$package/duvrel.exe"
  run_case "Microsoft's loader, no runtime" "$package/WebView2Loader.dll"
  empty="$(mktemp -d "${TMPDIR:-/tmp}/duvrel-empty-browser-folder-XXXXXX")"
  folder_line="The WEBVIEW2_BROWSER_EXECUTABLE_FOLDER variable names the folder Z:${empty//\//\\}, which holds no usable WebView2 Runtime."
  run_case "Microsoft's loader, browser folder empty" "$package/WebView2Loader.dll" \
    "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER=Z:${empty//\//\\}"
  rmdir "$empty"
  # A folder that is not there, and no standard error: the dialog still says which, and why.
  missing='Z:\duvrel\no\such\runtime'
  folder_line="The WEBVIEW2_BROWSER_EXECUTABLE_FOLDER variable names the folder $missing, which does not exist."
  no_stderr=1
  run_case "Microsoft's loader, browser folder missing, no standard error" \
    "$package/WebView2Loader.dll" "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER=$missing"
  no_stderr="" folder_line=""
  run_case "an unrelated DLL as the loader" "$unrelated"
fi

[ "$failures" = 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
