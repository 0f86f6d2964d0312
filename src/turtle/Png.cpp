#include "turtle/Png.h"

#include <bit>
#include <csetjmp>
#include <png.h>
#include <vector>

namespace pz {
namespace {

// Where the encoder's bytes go; `failed` once one could not be kept.
struct Sink {
  std::string bytes;
  bool failed = false;
};

// libpng's output: appends to the sink, noting a failure instead of throwing
// through libpng's C frames.
void writeBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  if (sink->failed) return;
  try {
    sink->bytes.append(reinterpret_cast<const char*>(data), length);
  } catch (...) {
    sink->failed = true;
  }
}

// libpng's errors end the encoding quietly: the caller reports the failure.
void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

// Each pixel in memory is a 32-bit 0xFFRRGGBB value: on a little-endian
// machine the bytes are blue, green, red and an unused one, else the unused
// one, red, green and blue. libpng is told to drop the unused byte.
void describePixels(png_structp png) {
  if constexpr (std::endian::native == std::endian::little) {
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
  } else {
    png_set_filler(png, 0, PNG_FILLER_BEFORE);
  }
}

// Encodes `image` into the sink; false when libpng reports an error. It
// holds nothing that needs destroying, since an error jumps out of it.
// `wide` holds a row of the image with each pixel repeated `scale` times; it
// is made before the jump point, so an error leaves nothing behind.
bool encode(png_structp png, png_infop info, const PixelImage& image, int scale, std::vector<std::uint32_t>& wide,
            Sink& sink) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &sink, writeBytes, nullptr);
  png_set_IHDR(png, info, png_uint_32(image.Width() * scale), png_uint_32(image.Height() * scale), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  describePixels(png);
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint32_t* row = image.Row(y);
    if (scale > 1) {
      for (int x = 0; x < image.Width(); ++x)
        for (int k = 0; k < scale; ++k) wide[std::size_t(x * scale + k)] = row[x];
      row = wide.data();
    }
    for (int k = 0; k < scale; ++k) png_write_row(png, reinterpret_cast<png_const_bytep>(row));
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::optional<std::string> EncodePng(const PixelImage& image, int scale) {
  if (image.Width() == 0 || image.Height() == 0 || scale < 1) return std::nullopt;
  std::vector<std::uint32_t> wide(scale > 1 ? std::size_t(image.Width()) * std::size_t(scale) : 0);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  if (png == nullptr) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  Sink sink;
  bool encoded = info != nullptr && encode(png, info, image, scale, wide, sink) && !sink.failed;
  png_destroy_write_struct(&png, &info);
  if (!encoded) return std::nullopt;
  return std::move(sink.bytes);
}

}  // namespace pz
