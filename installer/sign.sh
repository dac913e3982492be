#!/usr/bin/env bash
# Authenticode-signs FILE in place with osslsigncode (which refuses to overwrite its output, hence
# the temporary file).   sign.sh CERT_PEM KEY_PEM FILE
set -euo pipefail
cert="$1" key="$2" file="$3"
rm -f "$file.signed"
osslsigncode sign -certs "$cert" -key "$key" -h sha256 -n Duvrel -in "$file" -out "$file.signed" >/dev/null
mv -f "$file.signed" "$file"
