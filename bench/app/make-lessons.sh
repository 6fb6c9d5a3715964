#!/usr/bin/env bash
# make-lessons.sh DIR COUNT: COUNT short MP3 lessons (20-60 s, mono, with the encoder's header),
# 100 to a folder, named like a course: "DIR/Folder 07/Lesson 0612.mp3". Made once; a finished
# set is marked by DIR/.complete.
set -euo pipefail
dir=$1 count=$2
[[ -f "$dir/.complete" ]] && exit 0
mkdir -p "$dir"
seq 1 "$count" | xargs -P "$(nproc)" -I{} bash -c '
  i=$1 dir=$2
  folder=$(printf "%s/Folder %02d" "$dir" $(( (i - 1) / 100 + 1 )))
  file=$(printf "%s/Lesson %04d.mp3" "$folder" "$i")
  [[ -s "$file" ]] && exit 0
  mkdir -p "$folder"
  seconds=$(( 20 + (i * 37) % 41 ))
  ffmpeg -nostdin -v error -y -f lavfi -i "sine=f=$(( 200 + i % 300 )):r=44100:d=$seconds" \
    -ac 1 -b:a 64k "$file.part.mp3" && mv "$file.part.mp3" "$file"
' _ {} "$dir"
touch "$dir/.complete"
