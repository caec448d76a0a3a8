#include "tuning/settings_dump.h"

#include "runtime/dump/directory.h"
#include "runtime/text.h"
#include "tuning/settings_text.h"

namespace arx {

bool dump_tuning_settings(int level, const arx_vexa_dgain_params_t& dgain, int iso, float zoom,
                          const arx_vexa_tuning_t& tuning) {
  const std::string text =
      formatText(
          "    dgain:  startbv=%f endbv=%f minGain=%d maxGain=%d chroma_dgainMin= %d chroma_dgainMax = %d\n",
          dgain.startbv, dgain.endbv, dgain.minGain, dgain.maxGain, dgain.chroma_dgainMin,
          dgain.chroma_dgainMax) +
      formatText("tuning parameters(iso: %d zoom: %f): \n", iso, zoom) + settingsText(tuning);
  if (dump_is_wanted(level) &&
      !dump_write_file_quietly(dump_get_file_path("artifacts/tuning_settings.txt"), "w+", text)) {
    return false;
  }
  std::fputs(text.c_str(), stdout);
  return true;
}

}  // namespace arx
