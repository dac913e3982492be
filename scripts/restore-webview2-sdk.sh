#!/usr/bin/env bash
# Restores Microsoft's WebView2 SDK package (header, x64 loader, licence) with the ordinary dotnet
# client into a cache outside the source tree. The client's own configuration decides where the
# package comes from. Idempotent: a restored version is only checked.
#
# On failure it prints one line and records it in the cache, so the Windows configure step can fail
# with the same line; the host build and the browser tests do not need the SDK.
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
VERSION="$(tr -d '[:space:]' <"$root/cmake/webview2-sdk-version")"
CACHE="${DUVREL_WEBVIEW2_SDK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/duvrel-webview2-sdk}"
PACKAGE="$CACHE/packages/microsoft.web.webview2/$VERSION"
STATUS="$CACHE/restore-status"
mkdir -p "$CACHE"

complete() {
  [ -f "$PACKAGE/build/native/include/WebView2.h" ] &&
    [ -f "$PACKAGE/build/native/x64/WebView2Loader.dll" ] && [ -f "$PACKAGE/LICENSE.txt" ]
}

fail() {
  echo "setup: WebView2 SDK $VERSION not restored: $*" | tee "$STATUS" >&2
  exit 1
}

if complete; then
  rm -f "$STATUS"
  echo "webview2-sdk: $PACKAGE"
  exit 0
fi

command -v dotnet >/dev/null || fail "dotnet (the NuGet client) is not installed"

# A restore-only project: it builds nothing, it only downloads the one package at one version.
project="$CACHE/restore"
mkdir -p "$project"
cat >"$project/restore.csproj" <<PROJ
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup><TargetFramework>netstandard2.0</TargetFramework></PropertyGroup>
  <ItemGroup><PackageDownload Include="Microsoft.Web.WebView2" Version="[$VERSION]" /></ItemGroup>
</Project>
PROJ
export DOTNET_NOLOGO=1 DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
if ! out=$(dotnet restore "$project/restore.csproj" --packages "$CACHE/packages" 2>&1 </dev/null); then
  fail "dotnet restore failed: $(printf '%s\n' "$out" | grep -m1 -iE 'error|fail' || printf '%s' "$out" | tail -n1)"
fi
complete || fail "the restored package lacks build/native/include/WebView2.h, the x64 loader or LICENSE.txt"
rm -f "$STATUS"
echo "webview2-sdk: restored $PACKAGE"
