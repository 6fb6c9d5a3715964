#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate without a word, and scripts/install puts
# everything a desktop needs under a prefix, with the file-type databases updated there.
#   install_check.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
export LISTRA_BUILD_DIR=$2
entry="$LISTRA_BUILD_DIR/app/org.listra.Listra.desktop"

said=$(desktop-file-validate "$entry" 2>&1) || { echo "$said"; exit 1; }
[[ -z "$said" ]] || { echo "desktop-file-validate: $said"; exit 1; }
grep -qx 'Exec=listra %F' "$entry" || { echo "the entry does not start listra with its files"; exit 1; }

prefix=$(mktemp -d "${TMPDIR:-/tmp}/listra-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
"$source_dir/scripts/install" --prefix "$prefix" --no-build >/dev/null 2>&1
for file in bin/listra libexec/listra-player-service share/applications/org.listra.Listra.desktop \
            share/icons/hicolor/scalable/apps/org.listra.Listra.svg share/mime/packages/org.listra.Listra.xml \
            share/dbus-1/services/org.listra.Listra.service share/dbus-1/services/org.listra.Listra_PlayerXPC.service; do
  [[ -e "$prefix/$file" ]] || { echo "not installed: $file"; exit 1; }
done
grep -q "Exec=$prefix/bin/listra" "$prefix/share/dbus-1/services/org.listra.Listra.service" \
  || { echo "the bus would start another program"; exit 1; }
grep -q 'application/x-listra-session:\*\.listra' "$prefix/share/mime/globs2" \
  || { echo "*.listra is not known as a session"; exit 1; }
# The audio types come from the formats table: those of the formats added with it among them.
for type in application/x-listra-session audio/mpeg audio/ogg audio/flac audio/opus audio/x-ms-wma audio/x-matroska \
            audio/ac3 audio/vnd.dts audio/x-aiff audio/x-wavpack audio/basic audio/x-tta audio/mp2; do
  grep -q "^$type=.*org.listra.Listra.desktop" "$prefix/share/applications/mimeinfo.cache" \
    || { echo "$type does not open in Listra"; exit 1; }
done
