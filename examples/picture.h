// NV21 pictures and their files. Whatever goes wrong is thrown as a std::runtime_error that says what.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using Rgb = std::array<float, 3>;  // 0 to 255

struct Picture {
  // Both sides are rounded down to even.
  Picture(int width, int height);
  Picture(int width, int height, const std::function<Rgb(int x, int y)>& colourAt);

  Rgb at(int x, int y) const;
  Rgb sample(float x, float y) const;  // bilinear

  int width;
  int height;
  std::vector<uint8_t> nv21;
};

// PNG and JPEG go by the extension; any other file is raw NV21, which needs its size.
Picture readPicture(const std::string& path, int rawWidth, int rawHeight);
void writePicture(const std::string& path, const Picture& picture);

// What a shaking hand would shoot of a test chart in poor light, as frame `index` of a burst.
Picture shootTestScene(int width, int height, int iso, int index);
