// The drawing as the bytes of a PNG file.
#pragma once

#include <optional>
#include <string>

#include "turtle/PixelImage.h"

namespace pz {

// A PNG file of `image`: 8-bit RGB without alpha, as every pixel is opaque.
// Nothing when the image has no pixels or the encoder runs out of memory.
std::optional<std::string> EncodePng(const PixelImage& image);

}  // namespace pz
