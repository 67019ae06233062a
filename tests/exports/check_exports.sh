#!/usr/bin/env bash
# Every plug-in exports REALPluginMain and nothing else.
set -euo pipefail
dir=$1
shopt -s nullglob
plugins=("$dir"/plugins/lib*.so "$dir"/testplugins/lib*.so)
if ((${#plugins[@]} == 0)); then
  echo "no plug-ins in $dir"
  exit 1
fi
status=0
for so in "${plugins[@]}"; do
  symbols=$(nm -D --defined-only "$so" | awk '{print $3}' | sort)
  if [ "$symbols" != "REALPluginMain" ]; then
    echo "$so exports: $symbols"
    status=1
  fi
done
exit $status
