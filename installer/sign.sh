#!/usr/bin/env bash
# Authenticode-signs FILE in place with osslsigncode (which refuses to overwrite its output, hence
# the temporary file). With SOURCE_DATE_EPOCH set, that is the signing time, so signing the same
# file twice gives the same bytes.   sign.sh CERT_PEM KEY_PEM FILE
set -euo pipefail
cert="$1" key="$2" file="$3"
rm -f "$file.signed"
time_flags=()
[ -n "${SOURCE_DATE_EPOCH:-}" ] && time_flags=(-time "$SOURCE_DATE_EPOCH")
osslsigncode sign "${time_flags[@]}" -certs "$cert" -key "$key" -h sha256 -n Duvrel -in "$file" -out "$file.signed" >/dev/null
mv -f "$file.signed" "$file"
