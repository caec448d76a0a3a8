#include "tuning/sets.h"

#include <atomic>
#include <cstdio>

namespace arx {
namespace {

constexpr uint32_t kTuningStamp = 18051701;
constexpr std::string_view kTuningTag = "a6d5050c";

constexpr float kZooms4To8[] = {4, 6, 8};
constexpr float kZooms1To8[] = {1, 4, 6, 8};
constexpr float kZooms1To10[] = {1, 4, 6, 8, 10};
constexpr float kLowLightZooms1To8[] = {1, 2, 4, 8};
constexpr float kLowLightZooms1To10[] = {1, 2, 4, 8, 10};

constexpr int32_t kIsos10[] = {50, 64, 80, 100, 160, 200, 300, 400, 800, 1600};
constexpr int32_t kIsos11[] = {40, 50, 64, 80, 100, 160, 200, 300, 400, 800, 1600};
constexpr int32_t kIsos13[] = {40, 50, 64, 80, 100, 160, 200, 300, 400, 500, 640, 800, 1600};
constexpr int32_t kIsos15[] = {40, 50, 64, 80, 100, 160, 200, 300, 400, 500, 640, 800, 1000, 1200, 1600};
constexpr int32_t kFrontIsos[] = {100, 160, 200,  231,  281,  300,  400,  500,
                                  640, 800, 1000, 1200, 1400, 1600, 1700, 1800};
constexpr int32_t kRearIsos[] = {60,  70,  128, 138, 204,  217,  329,  352,
                                 526, 561, 843, 900, 1357, 1448, 2176, 3001};
constexpr int32_t kTeleIsos[] = {31,  60,  70,  128, 138, 204,  217,  329,
                                 352, 526, 561, 843, 900, 1357, 1448, 2176};

constexpr arx_vexa_dgain_params_t kUnityLumaGain{-3.65f, -4.68f, 128, 128, 0, 0};
constexpr arx_vexa_dgain_params_t kUnityGain{-3.65f, -4.68f, 128, 128, 128, 128};
constexpr arx_vexa_dgain_params_t kFrontCameraGain{-3.2f, -5.8f, 128, 191, 128, 191};

constexpr std::array<Size, 3> kSensor16Mp{{{2976, 2976}, {3984, 2988}, {5312, 2988}}};
constexpr std::array<Size, 3> kSensor20Mp{{{3344, 3344}, {4464, 3348}, {5952, 3348}}};

// A set without its name and number. Many boards share one.
struct SetPattern {
  TuningStyle style;
  std::span<const float> zooms;
  std::span<const int32_t> isos;
  std::span<const int32_t> firstSlotIsos = isos;  // holds at least `isos`
  int32_t isoLimit = 2000;
  arx_vexa_dgain_params_t dgain = kUnityGain;
  bool stamped = false;
  std::array<Size, 3> sensor = kSensor20Mp;
};

using enum TuningFamily;
using enum ChromaTableKind;

constexpr SetPattern singleScale(float skinWeakening, bool narrowBlur) {
  return {.style = {kSingleScale, kSkinOnly, skinWeakening, narrowBlur},
          .zooms = kZooms4To8,
          .isos = kIsos10,
          .isoLimit = 1600,
          .dgain = kUnityLumaGain,
          .sensor = kSensor16Mp};
}

constexpr SetPattern multiScale(ChromaTableKind tables, std::span<const int32_t> isos) {
  return {.style = {kMultiScale, tables, tables == kSkinOnly ? 1.5f : 0},
          .zooms = kZooms4To8,
          .isos = isos,
          .dgain = kUnityLumaGain};
}

constexpr SetPattern strictZoom(ChromaTableKind tables, std::span<const int32_t> isosAt1x,
                                std::span<const int32_t> isos) {
  return {.style = {.family = kZoom, .chromaTables = tables, .strictBlend = true},
          .zooms = kZooms1To8,
          .isos = isos,
          .firstSlotIsos = isosAt1x,
          .dgain = kUnityLumaGain};
}

constexpr SetPattern lowLight(std::span<const float> zooms, std::span<const int32_t> isos,
                              int32_t isoLimit = 5000, arx_vexa_dgain_params_t dgain = kUnityGain) {
  return {.style = {kLowLight, kHueSectorsAbove1x},
          .zooms = zooms,
          .isos = isos,
          .isoLimit = isoLimit,
          .dgain = dgain,
          .stamped = true};
}

constexpr SetPattern zoomTo8(bool calibratedAt1x) {
  return {.style = {.family = kZoom, .calibratedAt1x = calibratedAt1x},
          .zooms = kZooms1To8,
          .isos = kIsos13,
          .stamped = true};
}

constexpr SetPattern kZoomTo10{.style = {kZoom, kHueSectors}, .zooms = kZooms1To10, .isos = kIsos13};
constexpr SetPattern kLowLightFront = lowLight(kLowLightZooms1To8, kFrontIsos, 1309, kFrontCameraGain);
constexpr SetPattern kLowLightTo8 = lowLight(kLowLightZooms1To8, kRearIsos);
constexpr SetPattern kLowLightTo10 = lowLight(kLowLightZooms1To10, kRearIsos);
constexpr SetPattern kLowLightTele = lowLight(kLowLightZooms1To10, kTeleIsos);

constexpr arx_vexa_tuning_set_t makeSet(int32_t board, const char* name, const SetPattern& pattern) {
  arx_vexa_tuning_set_t set{.set_id = board,
                            .name = name,
                            .tag = pattern.stamped ? kTuningTag : "",
                            .stamp = pattern.stamped ? kTuningStamp : 0,
                            .dgain_iso_limit = pattern.isoLimit,
                            .dgain = pattern.dgain,
                            .sensor_size = pattern.sensor,
                            .slots = {}};
  for (size_t i = 0; i < pattern.zooms.size(); ++i) {
    set.slots[i] = {pattern.zooms[i], i == 0 ? pattern.firstSlotIsos : pattern.isos, pattern.style};
  }
  return set;
}

constexpr std::array<arx_vexa_tuning_set_t, kTuningSetCount> kTuningSets{
    makeSet(0, "RENDUL", singleScale(/*skinWeakening=*/0, /*narrowBlur=*/true)),
    makeSet(1, "ORVANE5", singleScale(/*skinWeakening=*/1, /*narrowBlur=*/false)),
    makeSet(2, "ORVANE7", multiScale(kSkinOnly, kIsos11)),
    makeSet(3, "ORVANE7_HDR_ON", multiScale(kSkinOnly, kIsos11)),
    makeSet(4, "ORVANE7_VIRMO", multiScale(kHueSectors, kIsos13)),
    makeSet(5, "ORVANE7_VIRMO_HDR_ON", multiScale(kHueSectors, kIsos13)),
    makeSet(6, "TOLVAR_MAVO", strictZoom(kHueSectorsAbove1x, kIsos15, kIsos15)),
    makeSet(7, "ORVANE8_MAVO", strictZoom(kHueSectors, kIsos15, kIsos15)),
    makeSet(8, "ORVANE8_MAVO_HDR_ON", strictZoom(kHueSectors, kIsos15, kIsos15)),
    makeSet(9, "TOLVAR_DOLWE", strictZoom(kHueSectors, kIsos13, kIsos13)),
    makeSet(10, "ORVANE8_DOLWE", strictZoom(kHueSectors, kIsos15, kIsos13)),
    makeSet(11, "ORVANE8_DOLWE_HDR_ON", strictZoom(kHueSectors, kIsos15, kIsos13)),
    makeSet(12, "TOLVEX_KASTU", zoomTo8(/*calibratedAt1x=*/true)),
    makeSet(13, "TOLVEX_KASTU_LLS_FRONT_TEPUL", kLowLightFront),
    makeSet(14, "TOLVEX_KASTU_LLS_REAR_TEPUM", kLowLightTo8),
    makeSet(15, "TOLVEX_KASTU_LLS_REAR_RAVIL", kLowLightTo8),
    makeSet(16, "TOLVEX_FENMO_WIDE", kZoomTo10),
    makeSet(17, "TOLVEX_FENMO_TELE", kZoomTo10),
    makeSet(18, "TOLVEX_FENMO_LLS_FRONT_TEPUL", kLowLightFront),
    makeSet(19, "TOLVEX_FENMO_LLS_WIDE_TEPUM", kLowLightTo10),
    makeSet(20, "TOLVEX_FENMO_LLS_WIDE_RAVIL", kLowLightTo10),
    makeSet(21, "TOLVEX_FENMO_LLS_TELE_RAVIM", kLowLightTele),
    makeSet(22, "KIRSA_GAVI_TARNIK_WIDE_TEPUN", kZoomTo10),
    makeSet(23, "KIRSA_GAVI_TARNIK_WIDE_RAVIS", kZoomTo10),
    makeSet(24, "KIRSA_GAVI_TARNIK_TELE_RAVIM", kZoomTo10),
    makeSet(25, "KIRSA_GAVI_LLS_FRONT_TEPUL", kLowLightFront),
    makeSet(26, "KIRSA_GAVI_LLS_WIDE_TEPUN", kLowLightTo10),
    makeSet(27, "KIRSA_GAVI_LLS_WIDE_RAVIS", kLowLightTo10),
    makeSet(28, "KIRSA_GAVI_LLS_TELE_RAVIM", kLowLightTele),
    makeSet(29, "MEBRO_W3U_TARNIK_RAVIP", kZoomTo10),
    makeSet(30, "MEBRO_W3U_LLS_REAR_RAVIP", kLowLightTo10),
    makeSet(31, "MEBRO_W3U_LLS_FRONT_RAVIX", kLowLightTo10),
    makeSet(32, "MEBRIX_NULTO_TARNIK_RAVIP", kZoomTo10),
    makeSet(33, "MEBRIX_NULTO_LLS_REAR_RAVIP", kLowLightTo10),
    makeSet(34, "MEBRIX_NULTO_LLS_REAR_RAVIX", kLowLightTo10),
    makeSet(35, "MEBRIX_NULTO_LLS_FRONT_RAVIX", kLowLightTo10),
    makeSet(36, "TOLVEX_TUK5", zoomTo8(/*calibratedAt1x=*/false)),
    makeSet(37, "TOLVEX_TUK5_LLS_FRONT_RAVIH", kLowLightFront),
    makeSet(38, "TOLVEX_TUK5_LLS_REAR_RAVIK", kLowLightTo8),
    makeSet(39, "KIRSA_DULKE_TARNIK_WIDE_TEPUN", kZoomTo10),
    makeSet(40, "KIRSA_DULKE_TARNIK_WIDE_RAVIS", kZoomTo10),
    makeSet(41, "KIRSA_DULKE_TARNIK_TELE_RAVIM", kZoomTo10),
    makeSet(42, "KIRSA_DULKE_LLS_FRONT_TEPUL", kLowLightFront),
    makeSet(43, "KIRSA_DULKE_LLS_WIDE_TEPUN", kLowLightTo10),
    makeSet(44, "KIRSA_DULKE_LLS_WIDE_RAVIS", kLowLightTo10),
    makeSet(45, "KIRSA_DULKE_LLS_TELE_RAVIM", kLowLightTele),
};

std::atomic<bool> gTuningNamePrinted{false};

}  // namespace

arx_vexa_tuning_t arx_vexa_zoom_tuning_t::row(size_t index) const {
  arx_vexa_tuning_t values = makeTuningRow(style, zoom, isos[index]);
  values.index = static_cast<int32_t>(index);
  return values;
}

const arx_vexa_tuning_set_t& get_tuning_set(int board) {
  const arx_vexa_tuning_set_t& set = kTuningSets[board];
  if (!gTuningNamePrinted.exchange(true)) std::printf("Using %s tuning settings...\n", set.name);
  return set;
}

}  // namespace arx
