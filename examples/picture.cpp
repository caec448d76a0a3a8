/*
 * Keeps pictures as NV21 and converts them to and from RGB for PNG and JPEG files. A decoded file
 * goes through the constructor that takes a colour function, which averages the colour of each 2 x
 * 2 block; writing goes back through at(). Raw files skip both and keep their bytes, whereas PNG
 * and JPEG lose colour detail on the way in.
 */
#include "picture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace {

enum class Format { kPng, kJpeg, kRaw };

Format formatOf(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension();
  // tolower is undefined for negative values, which a plain char may hold, hence the cast.
  for (char& letter : extension) letter = std::tolower(static_cast<unsigned char>(letter));
  if (extension == ".png") return Format::kPng;
  return extension == ".jpg" || extension == ".jpeg" ? Format::kJpeg : Format::kRaw;
}

// Rounds to nearest, so 100.6 becomes 101, and clamps before the cast, which is undefined for a
// float out of range.
uint8_t toByte(float value) { return static_cast<uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f)); }

Picture readRaw(const std::string& path, int width, int height) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path);
  if (width == 0) throw std::runtime_error(path + " is not PNG or JPEG; for raw NV21, give --size");
  Picture picture(width, height);
  // A short file fails the read, and a longer one still has a byte to peek at. At 1280x960 exactly
  // 1,843,200 bytes are needed.
  if (!file.read(reinterpret_cast<char*>(picture.nv21.data()), picture.nv21.size()) || file.peek() != EOF) {
    throw std::runtime_error(path + " does not hold the " + std::to_string(picture.nv21.size()) +
                             " bytes of an NV21 frame of that size");
  }
  return picture;
}

}  // namespace

// nv21 is sized from the rounded members, so it must stay declared after them.
Picture::Picture(int w, int h) : width(w & ~1), height(h & ~1), nv21(size_t(width) * height * 3 / 2) {}

// Colours are full-range BT.601, as in JPEG.
Picture::Picture(int w, int h, const std::function<Rgb(int, int)>& colourAt) : Picture(w, h) {
  for (int top = 0; top < height; top += 2) {
    for (int left = 0; left < width; left += 2) {
      // Grey is 128, and each of the four pixels adds a quarter of its colour difference. Pure red
      // gives luma 76, U 85 and a V of 255.5, which toByte limits to 255.
      float v = 128, u = 128;
      for (int corner = 0; corner < 4; ++corner) {
        const int x = left + corner % 2, y = top + corner / 2;
        const auto [red, green, blue] = colourAt(x, y);
        const float luma = 0.299f * red + 0.587f * green + 0.114f * blue;
        nv21[y * width + x] = toByte(luma);
        v += (red - luma) / 1.402f / 4;
        u += (blue - luma) / 1.772f / 4;
      }
      nv21[(height + top / 2) * width + left] = toByte(v);
      nv21[(height + top / 2) * width + left + 1] = toByte(u);
    }
  }
}

// The coordinates must lie inside the picture. The result may fall outside 0 to 255, so callers
// that need bytes use toByte.
Rgb Picture::at(int x, int y) const {
  const uint8_t* pair = &nv21[(height + y / 2) * width + (x & ~1)];
  const float luma = nv21[y * width + x], v = pair[0] - 128, u = pair[1] - 128;
  return {luma + 1.402f * v, luma - 0.344f * u - 0.714f * v, luma + 1.772f * u};
}

Rgb Picture::sample(float x, float y) const {
  // Stops one short of the last column so that left + 1 exists. For x = 10.25 the columns 10 and
  // 11 weigh 0.75 and 0.25.
  const int left = std::clamp(static_cast<int>(x), 0, width - 2);
  const int top = std::clamp(static_cast<int>(y), 0, height - 2);
  Rgb colour{};
  for (int corner = 0; corner < 4; ++corner) {
    const float weight = (corner % 2 ? x - left : left + 1 - x) * (corner / 2 ? y - top : top + 1 - y);
    const Rgb neighbour = at(left + corner % 2, top + corner / 2);
    for (int channel = 0; channel < 3; ++channel) colour[channel] += weight * neighbour[channel];
  }
  return colour;
}

Picture readPicture(const std::string& path, int rawWidth, int rawHeight) {
  if (formatOf(path) == Format::kRaw) return readRaw(path, rawWidth, rawHeight);
  int width = 0, height = 0;
  const std::unique_ptr<uint8_t, decltype(&stbi_image_free)> rgb(
      stbi_load(path.c_str(), &width, &height, nullptr, 3), stbi_image_free);
  if (!rgb) throw std::runtime_error("cannot read " + path + ": " + stbi_failure_reason());
  return Picture(width, height, [&](int x, int y) {
    // Rows are stepped by the decoded width, not the rounded one, so an odd width loses its last
    // column without skewing the picture.
    const uint8_t* pixel = rgb.get() + 3 * (size_t(y) * width + x);
    return Rgb{float(pixel[0]), float(pixel[1]), float(pixel[2])};
  });
}

void writePicture(const std::string& path, const Picture& picture) {
  const Format format = formatOf(path);
  bool written = false;
  if (format == Format::kRaw) {
    std::ofstream file(path, std::ios::binary);
    // Flushes first, so that an error in writing out buffered bytes is seen here.
    written =
        file.write(reinterpret_cast<const char*>(picture.nv21.data()), picture.nv21.size()).flush().good();
  } else {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        for (const float value : picture.at(x, y)) rgb.push_back(toByte(value));
      }
    }
    written = format == Format::kPng
                  ? stbi_write_png(path.c_str(), picture.width, picture.height, 3, rgb.data(), 0)
                  : stbi_write_jpg(path.c_str(), picture.width, picture.height, 3, rgb.data(), 95);
  }
  if (!written) throw std::runtime_error("cannot write " + path);
}
