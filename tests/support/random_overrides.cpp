/*
 * Fuses one fixed burst while the tuning files hold random text, and tells whether a picture came
 * out. The board is set and the chosen files are written under a scoped device root before the
 * fusion starts. Most text comes from randomLines, which follows each file's usual number of
 * values but strays in their size and in the line endings.
 */
#include <string>

#include "support/client.h"
#include "support/random_client.h"

namespace arx::test {
namespace {

struct OverrideFile {
  const char* name;
  int values;  // in a line, after the ISO
};

constexpr OverrideFile kFiles[] = {
    {"blend_settings.txt", 14},
    {"cnf_settings.txt", 5},
    {"dgain_settings.txt", 5},
    {"dither_settings.txt", 5},
    {"enf_postproc_y_settings.txt", 66},
    {"enf_preproc_y_settings.txt", 66},
    {"fd_est_settings.txt", 3},
    {"haar_settings.txt", 4},
    {"lnf_settings.txt", 6},
    {"multiscale_sharpness_settings.txt", 26},
    {"pre_proc_cnf_settings.txt", 6},
    {"sharpness_coefs.txt", 4},
    {"sharpness_huescale.txt", 2},
    {"sharpness_settings.txt", 4},
    {"skinmedian_settings.txt", 4},
    {"smart_fusion_settings.txt", 2},
    {"swt_filter_post_settings.txt", 13},
    {"swt_filter_settings.txt", 26},
};

// Values are small often enough for the switches and level counts among them to let a filter run.
std::string randomLines(Choices& choose, int values) {
  // At 1 every value is wild; at 10 about one in ten is, and the rest stay within 300.
  const int wildness = choose.oneOf({1, 3, 10});
  std::string text;
  for (int lines = choose.between(1, 4); lines > 0; --lines) {
    text += std::to_string(choose.oneIn(2) ? choose.wild() : choose.between(0, 1000));
    text += choose.oneOf({" 0", " 1", " 1", ""});
    for (int i = 0; i < values; ++i) {
      text += ' ';
      text +=
          std::to_string(choose.oneIn(wildness) ? choose.wild() : choose.between(0, choose.oneOf({3, 300})));
    }
    // The last ending joins the final number, so 3 becomes 3e28, far beyond an int.
    text += choose.oneOf({"\n", "\n", " s\n", "e28\n"});
  }
  return text;
}

}  // namespace

bool runRandomOverrides(Choices choose, std::string_view rawText) {
  // Shot once and shared by later calls, as it does not depend on the choices.
  static const Burst burst = shootBurst(Scene({384, 320}), {.count = 3, .noise = 6});
  const ScopedDeviceRoot root;
  const int board = choose.oneOf({0, 1, 2, 4, 6, 9, 12, 14});
  const ScopedProperty number("vexa.targetBoard", std::to_string(board));
  __srface face{-600, -600, 300, 500, {}};
  __srfacelist faces{choose.between(0, 1), &face};
  const Shot shot{{choose.oneOf({1.0f, 1.0f, 1.1f, 1.2f}), choose.oneOf({0, 100, 450, 900, 4000})}, &faces};

  // At these zooms the first engine reads "4x", and the second combines "1x" with "2x" or "4x".
  const auto write = [&](const OverrideFile& file, std::string_view text) {
    for (const std::string folder : {"1x/", "4x/"}) {
      if (!choose.oneIn(5)) root.write("/data/vexa/" + folder + file.name, text);
    }
  };
  // Drawn even without a raw text, so that the text's presence does not shift the later choices.
  const OverrideFile& rawFile = kFiles[choose.between(0, std::size(kFiles) - 1)];
  const int rarity = choose.oneOf({1, 2, 5});
  for (const OverrideFile& file : kFiles) {
    if (choose.oneIn(rarity)) write(file, randomLines(choose, file.values));
  }
  // Written last, so it replaces any random lines in the same place; a folder that is skipped
  // keeps them.
  if (!rawText.empty()) write(rawFile, rawText);

  const LogCapture quiet;
  return fuseInto(flatImage({200, 160}, 0), burst, shot) == TARNIK_OK;
}

}  // namespace arx::test
