#!/bin/sh
# Renders the committed PNG icons again from their drawings: pz-32.png from
# pz.svg and pz-16.png from pz-16.svg, the pixel-by-pixel drawing for the small
# size. Needs rsvg-convert (Debian package librsvg2-bin); the build does not.
set -eu
cd "$(dirname "$0")"
rsvg-convert -w 32 -h 32 pz.svg -o pz-32.png
rsvg-convert -w 16 -h 16 pz-16.svg -o pz-16.png
