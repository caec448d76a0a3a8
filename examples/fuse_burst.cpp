// A stand-in for the camera software: hands a burst to the library and saves what comes back.
#include <tarnik/tarnik.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "picture.h"

namespace {

constexpr char kUsage[] = R"(Usage: fuse_burst [OPTION]... [FRAME]...
Fuses a hand-held burst into one zoomed picture of the frames' size. Without frames, it shoots five of a
built-in test scene. Files named .png, .jpg or .jpeg are just that; any other is raw NV21.

  --zoom RATIO    1 to 32 (default 2)
  --iso ISO       the frames' ISO, which tells how noisy they are (default 800)
  --size WxH      the size of raw frames, or of the test scene (default 1280x960)
  --output FILE   the fused picture (default fused.png)
  --compare FILE  also save the middle of one enlarged frame (left) beside the fused one (right)
  --help          show this text

TARNIK_PROP_VEXA_TARGETBOARD=0..36 chooses the tuning and the engine; TARNIK_LOG=debug shows the library's log.
)";

// The defaults repeat what kUsage promises, so change both together. A width of 0 means that
// --size was not given: captureBurst then shoots 1280x960, and a raw file is refused.
struct Options {
  __srinfo info{2.0f, 800};
  int width = 0, height = 0;
  std::string output = "fused.png";
  std::string comparison;
  std::vector<std::string> frames;
};

// The complaint is built before the check, even when the condition holds, so the expression for it
// must be valid in both cases.
void require(bool condition, const std::string& complaint) {
  if (!condition) throw std::runtime_error(complaint);
}

// The whole text must be a number: strtod leaves `end` at the first character it cannot use, so
// "12x" fails on the x. Empty text would pass that test and needs its own, and a NaN fails the
// range. Callers that store the result in an int drop the fraction, so an ISO of 800.9 becomes
// 800.
double parseNumber(const std::string& what, const std::string& text, int low, int high) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  require(!text.empty() && *end == 0 && value >= low && value <= high,
          what + " must be a number from " + std::to_string(low) + " to " + std::to_string(high) + ", not '" +
              text + "'");
  return value;
}

Options parseOptions(const std::vector<std::string>& words) {
  Options options;
  for (size_t at = 0; at < words.size(); ++at) {
    const std::string& word = words[at];
    // Moves `at` on to the option's value, so that the loop's own step then passes over it. With
    // "--zoom 4 a.png", `at` goes from 0 to 1 here and to 2 in the loop. `word` still refers to
    // the option.
    const auto value = [&] {
      require(++at < words.size(), word + " needs a value");
      return words[at];
    };
    if (word == "--zoom") {
      options.info.zoomratio = parseNumber(word, value(), TARNIK_MIN_ZOOM, TARNIK_MAX_ZOOM);
    } else if (word == "--iso") {
      options.info.iso_modes = parseNumber(word, value(), 0, 1'000'000);
    } else if (word == "--size") {
      const std::string size = value();
      // Splits at the first x, so "1280x960" gives 1280 and 960, while "1280x960x2" leaves
      // "960x2", which parseNumber refuses.
      const size_t cross = size.find('x');
      require(cross != size.npos, "--size must look like 1280x960, not '" + size + "'");
      options.width = parseNumber("the width", size.substr(0, cross), TARNIK_MIN_SIDE, TARNIK_MAX_SIDE);
      options.height = parseNumber("the height", size.substr(cross + 1), TARNIK_MIN_SIDE, TARNIK_MAX_SIDE);
      // NV21 has one V, U pair for 2 x 2 pixels. Picture would quietly round an odd side down, and
      // a raw file would then be read with the wrong row length.
      require(options.width % 2 == 0 && options.height % 2 == 0, "the width and the height must be even");
    } else if (word == "--output") {
      options.output = value();
    } else if (word == "--compare") {
      options.comparison = value();
    } else {
      // A file whose name starts with a dash can still be given as ./-name.
      require(!word.starts_with('-'), "unknown option " + word + "; see --help");
      options.frames.push_back(word);
    }
  }
  require(options.frames.size() <= TARNIK_MAX_FRAMES, "a burst has at most 30 frames");
  return options;
}

std::vector<Picture> captureBurst(const Options& options) {
  std::vector<Picture> frames;
  for (const std::string& path : options.frames) {
    frames.push_back(readPicture(path, options.width, options.height));
    // The library wants frames of one size. The sizes compared are those after Picture's rounding,
    // so PNG files 1281 and 1280 pixels wide go together.
    require(frames.back().width == frames[0].width && frames.back().height == frames[0].height,
            path + " has another size than " + options.frames[0]);
  }
  // Runs only when no files were named; the index makes each test frame shake differently.
  for (int index = 0; options.frames.empty() && index < 5; ++index) {
    frames.push_back(shootTestScene(options.width ? options.width : 1280,
                                    options.height ? options.height : 960, options.info.iso_modes, index));
  }
  return frames;
}

// The result points into the picture's own bytes, so the picture must outlive its use and its nv21
// must not be resized meanwhile.
__srimage describe(Picture& picture) {
  __srimage image{};
  // Equal zoom and sensor widths make the library divide the frame by the zoom ratio: 1280x960 at
  // zoom 2 shows the middle 640x480. The faces and the second field of view stay zero, which means
  // none.
  image.width = image.stride = image.zoom_width = image.sensor_width = picture.width;
  image.height = image.zoom_height = image.sensor_height = picture.height;
  image.data = picture.nv21.data();
  image.format = TARNIK_FORMAT_NV21;
  return image;
}

// All that a camera has to do.
VexaDebugInfo fuse(std::vector<Picture>& frames, __srinfo info, Picture& fused) {
  void* instance = nullptr;
  require(TarnikInit(&instance, frames.size(), 0) == TARNIK_OK, "the library could not be started");
  // Releases the instance on return and when a `require` below throws. It comes after the check of
  // TarnikInit, since a failed start leaves nothing to release.
  const std::unique_ptr<void*, decltype(&TarnikRelease)> release(&instance, TarnikRelease);

  for (Picture& frame : frames) {
    __srimage image = describe(frame);
    require(TarnikAddFrame(instance, &image, info) == TARNIK_OK,
            "a frame was refused; each side must be 64 to 8000 pixels");
  }
  __srimage output = describe(fused);
  require(TarnikProcess(instance, &output) == TARNIK_OK,
          "the burst could not be fused; it may have too few frames, or too few pixels for this zoom");

  // The record is complete only after TarnikProcess, and must be fetched before `release` ends the
  // instance. It starts zeroed because the library leaves some fields as they were.
  VexaDebugInfo record{};
  TarnikGetDebugInfo(instance, &record, sizeof record);
  return record;
}

Picture sideBySide(const Picture& frame, float zoom, const Picture& fused) {
  constexpr int kGap = 8;
  const int width = std::min(fused.width, 640), height = std::min(fused.height, 480);
  const int centreX = frame.width / 2, centreY = frame.height / 2;
  return Picture(2 * width + kGap, height, [&](int x, int y) {
    // The remainder gives both halves the same dx. With halves 640 wide, x = 320 and x = 968 both
    // give 0, the centre, so the same spot of the scene appears at the same place in each half.
    const int dx = x % (width + kGap) - width / 2, dy = y - height / 2;
    // Dividing by the zoom enlarges the frame to the scale of the fused picture: at zoom 2, 100
    // pixels from the centre here is 50 in the frame.
    if (x < width) return frame.sample(centreX + dx / zoom, centreY + dy / zoom);
    return x < width + kGap ? Rgb{255, 255, 255} : fused.at(fused.width / 2 + dx, fused.height / 2 + dy);
  });
}

void run(const Options& options) {
  std::vector<Picture> frames = captureBurst(options);
  Picture fused(frames[0].width, frames[0].height);

  const auto start = std::chrono::steady_clock::now();
  // The time covers starting the library, handing over the frames, fusing and releasing, but no
  // reading or writing of files.
  const VexaDebugInfo record = fuse(frames, options.info, fused);
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;

  // COMMITID has no terminating 0, so %.8s must limit it to its eight characters.
  std::printf("\nGave %d frames of %dx%d at %gx, fused in %.0f ms (%s %.8s, board %d)\n", record.image_num,
              fused.width, fused.height, options.info.zoomratio, elapsed.count(), record.TAG, record.COMMITID,
              record.sensor_type);
  // The first-generation engine, on boards 0 to 5, reports no more than that, and aligns to the third frame.
  const bool isDetailed = record.valid_num > 0;
  const int reference = isDetailed ? record.refFrameIndex : 2;
  if (isDetailed) {
    std::printf("Blended %d of the %d, the reference among them, which was frame %d; tuned for ISO %d\n",
                record.valid_num, record.image_num, reference, record.short_iso);
  } else {
    std::printf("The reference was frame %d; this board's engine does not report how many were blended\n",
                reference);
  }

  writePicture(options.output, fused);
  std::printf("Wrote %s\n", options.output.c_str());
  if (options.comparison.empty()) return;
  // Index 2 exists for the first-generation engine, because it fuses no burst of fewer than three
  // frames.
  writePicture(options.comparison, sideBySide(frames.at(reference), options.info.zoomratio, fused));
  std::printf("Wrote %s\n", options.comparison.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  try {
    // Looked for before parsing, so --help works even beside options that would be refused.
    if (std::ranges::count(words, "--help") > 0) {
      std::fputs(kUsage, stdout);
    } else {
      run(parseOptions(words));
    }
    return EXIT_SUCCESS;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fuse_burst: %s\n", error.what());
    return EXIT_FAILURE;
  }
}
