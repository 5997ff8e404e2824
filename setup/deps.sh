#!/usr/bin/env bash
# Installs every Debian package listed in setup/packages/*.txt that is not installed yet.
# Idempotent and quiet when everything is there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wanted=$(cat "$here"/packages/*.txt | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
missing=()
for p in $wanted; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
sudo_cmd=""
[[ $(id -u) -eq 0 ]] || sudo_cmd="sudo"
$sudo_cmd apt-get update -q >/dev/null
$sudo_cmd apt-get install -y -q "${missing[@]}" >/dev/null
