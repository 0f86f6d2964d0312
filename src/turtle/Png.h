// The drawing as the bytes of a PNG file.
#pragma once

#include <optional>
#include <string>

#include "turtle/PixelImage.h"

namespace pz {

// A PNG file of `image`: 8-bit RGB without alpha, as every pixel is opaque.
// With `scale` K above 1 each pixel becomes a K x K block of its colour, so
// the enlarged picture stays exact. Nothing when the image has no pixels, the
// scale is below 1 or the encoder runs out of memory.
std::optional<std::string> EncodePng(const PixelImage& image, int scale = 1);

}  // namespace pz
