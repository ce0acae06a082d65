#!/usr/bin/env bash
# Recipe of the application icon (ImageMagick). Run from this folder to draw it anew.
set -euo pipefail
convert -size 256x256 xc:none -fill '#1f6fb2' -draw 'roundrectangle 8,8 248,248 48,48' \
  -fill white -draw 'circle 128,140 128,70' -fill '#1f6fb2' -draw 'circle 128,140 128,96' \
  -fill white -draw 'circle 128,140 128,118' -fill white -draw 'polygon 112,40 144,40 136,100 120,100' -strip -depth 8 PNG32:trovenix-256.png
# 8 bits per channel and no metadata: the programs decode these at every start.
for s in 16 24 32 48; do convert trovenix-256.png -resize ${s}x${s} -strip -depth 8 PNG32:trovenix-$s.png; done
convert trovenix-16.png trovenix-24.png trovenix-32.png trovenix-48.png trovenix-256.png trovenix.ico
rm trovenix-24.png
