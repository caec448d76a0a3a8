/*
 * Builds a complete BMP file in one zeroed buffer and hands it to dump_write_file as a single
 * write. BitmapLayout fixes the sizes first, and the headers, the palette of a grey image and the
 * pixel rows then go to the offsets it gives. An image without a chroma plane takes the grey path
 * throughout.
 */
#include "runtime/dump/bitmap.h"

#include <algorithm>

#include "image/buffer.h"
#include "image/fixed_point.h"
#include "runtime/dump/directory.h"

namespace arx {
namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kPaletteEntrySize = 4;
constexpr int kGreyLevels = 256;
constexpr int kRowAlignment = 4;

struct BitmapLayout {
  // A colour image 5 pixels wide and 3 high has rows of 15 bytes padded to 16, so the file takes
  // 54 + 3 * 16 = 102 bytes. A grey one starts its pixels at 54 + 1024 = 1078.
  BitmapLayout(Size size, bool isColour)
      : bytesPerPixel(isColour ? 3 : 1),
        rowSize(roundUpTo(size.width * bytesPerPixel, kRowAlignment)),
        pixelOffset(kFileHeaderSize + kInfoHeaderSize + (isColour ? 0 : kGreyLevels * kPaletteEntrySize)),
        fileSize(pixelOffset + static_cast<uint32_t>(rowSize) * size.height) {}

  int bytesPerPixel;
  int rowSize;
  int pixelOffset;
  uint32_t fileSize;
};

// The fields that are not written here are 0.
void writeHeaders(uint8_t* out, Size size, const BitmapLayout& layout) {
  const auto put = [&out](uint32_t value, int bytes) {
    // Lowest byte first, as BMP requires, whatever the byte order of the processor.
    for (int i = 0; i < bytes; ++i) *out++ = static_cast<uint8_t>(value >> 8 * i);
  };
  put('B' | 'M' << 8, 2);
  put(layout.fileSize, 4);
  put(0, 4);
  put(layout.pixelOffset, 4);
  put(kInfoHeaderSize, 4);
  put(size.width, 4);
  // A positive height declares the rows to be stored bottom up, which the row loop in
  // dump_yuv_as_rgb_bmp must match.
  put(size.height, 4);
  put(1, 2);  // planes
  put(8 * layout.bytesPerPixel, 2);
}

void writeGreyPalette(uint8_t* out) {
  for (int i = 0; i < kGreyLevels * kPaletteEntrySize; ++i) {
    out[i] = static_cast<uint8_t>(i / kPaletteEntrySize);
  }
}

// The last row or column of an odd size has no chroma pair of its own and takes its neighbour's.
void convertRowToBgr(ConstNv21 image, int y, uint8_t* out) {
  // Without a full pair the column below would turn negative; u and v then stay 0 and the pixel
  // comes out grey.
  const bool hasChroma = image.chroma.width >= 2 && image.chroma.height >= 1;
  for (int x = 0; x < image.luma.width; ++x) {
    int v = 0, u = 0;
    if (hasChroma) {
      // Pairs start at even bytes, V first. With a chroma width of 4, x = 4 is held to 2 and reads
      // the last pair.
      const uint8_t* pair = image.chroma.clampedRow(y / 2) + evenFloor(std::min(x, image.chroma.width - 2));
      v = pair[0] - kNeutralChroma;
      u = pair[1] - kNeutralChroma;
    }
    const int luma = image.luma.at(x, y);
    // The factors are in 1/256. Luma 100 with v = 100 and u = 0 gives red 100 + 140 = 240 and
    // green 100 - 71 = 29.
    for (const int offsetQ8 : {454 * u, -88 * u - 183 * v, 359 * v}) {  // blue, green, red
      *out++ = saturate<uint8_t>(luma + roundShift(offsetQ8, 8));
    }
  }
}

}  // namespace

bool dump_yuv_as_rgb_bmp(const std::string& path, ConstNv21 image) {
  const bool isColour = image.chroma.data != nullptr;
  const Size size = image.size();
  const BitmapLayout layout(size, isColour);
  Buffer<uint8_t> file;
  // The zeros matter: they supply the unwritten header fields and the padding at the end of each
  // row.
  if (failed(file.allocate(layout.fileSize, Fill::kZeros))) return false;

  writeHeaders(file.data(), size, layout);
  if (!isColour) writeGreyPalette(file.data() + kFileHeaderSize + kInfoHeaderSize);
  const auto pixels = Plane<uint8_t>::packed(file.data() + layout.pixelOffset, {layout.rowSize, size.height});
  for (int y = 0; y < size.height; ++y) {
    uint8_t* row = pixels.row(size.height - 1 - y);  // stored from the bottom up
    if (isColour) {
      convertRowToBgr(image, y, row);
    } else {
      std::copy_n(image.luma.row(y), size.width, row);
    }
  }
  return dump_write_file(path, "wb", {reinterpret_cast<const char*>(file.data()), file.size()});
}

}  // namespace arx
