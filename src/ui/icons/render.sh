#!/bin/sh
# Renders the committed PNG icons again from their drawings: pz-16.png from
# pz-16.svg, the pixel-by-pixel drawing for the smallest size, and every
# other size from pz.svg. Needs rsvg-convert (Debian package librsvg2-bin);
# the build does not, and a test checks that the PNGs match their drawings.
set -eu
cd "$(dirname "$0")"
rsvg-convert -w 16 -h 16 pz-16.svg -o pz-16.png
for size in 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" pz.svg -o "pz-$size.png"
done
