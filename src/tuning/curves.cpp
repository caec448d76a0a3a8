#include "tuning/curves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace arx {
namespace {

// Straight lines between up to five knots in ascending x, level beyond the ends.
class Curve {
 public:
  struct Knot {
    float x;
    float y;
  };

  constexpr Curve(std::initializer_list<Knot> knots) : mCount(knots.size()) {
    std::ranges::copy(knots, mKnots.begin());
  }
  static constexpr Curve flat(float y) { return {{0, y}}; }

  float operator()(float x) const {
    if (x <= mKnots[0].x) return mKnots[0].y;
    for (size_t i = 1; i < mCount; ++i) {
      const Knot left = mKnots[i - 1];
      const Knot right = mKnots[i];
      if (x < right.x) return left.y + (right.y - left.y) * (x - left.x) / (right.x - left.x);
    }
    return mKnots[mCount - 1].y;
  }

 private:
  std::array<Knot, 5> mKnots{};
  size_t mCount;
};

constexpr int kBandCount = 3;

// A wavelet shrinkage, relative to the noise of the image that it filters.
struct Shrinkage {
  std::array<float, kBandCount> threshold{};  // multiples of each band's noise, fine to coarse
  int16_t slopeBelow = 0;                     // Q8, at most 256
  int16_t slopeAbove = 0;
};

// The strengths that differ between families. A family leaves out those of filters that it does not run.
struct FamilyCurves {
  Shrinkage frames;
  Shrinkage fused = {};
  Curve presharpenByIso;                    // level
  Curve presharpenByZoom = Curve::flat(1);  // factor on it
  Curve postsharpenByIso = Curve::flat(0);  // level of the single-scale pass
  Curve fineGainByIso = Curve::flat(0);     // times that the S band is added
  Curve mediumGainByIso = Curve::flat(0);   // times that the M band is added
  Curve bandGainByZoom = Curve::flat(1);    // factor on both
  Curve ditherGainByIso = Curve::flat(0);   // Q12
  Curve ditherMaxByIso = Curve::flat(0);    // grey levels
  Curve blendPeakByIso = Curve::flat(0);    // grey levels
};

// ---- Noise

constexpr float kNoisePerRootIso = 0.2f;  // luma noise of one frame in grey levels, over sqrt(ISO)
constexpr float kFusedNoiseShare = 0.4f;  // of that, what five filtered and fused frames keep
constexpr float kMovingNoiseFactor = 2;   // where the subject moved, only the reference is left
constexpr float kGrainThreshold = 0.4f;   // of a band's noise; more would bring the noise back as dither
constexpr std::array<float, 3> kSkinSpeckThreshold{2, 3, 4};  // of a frame's noise, by distance from a face

constexpr int kLowestFilteredIso = 80;    // below it frames are too clean for noise filters to pay
constexpr int kLowestDarkSceneIso = 800;  // from here low-light sets also clean each frame's chroma and skin

// ---- Families
//
// The 1x rows of TOLVEX_KASTU are calibrated, and a test pins them. They fix kZoomCurves' sharpening levels,
// dither and blend peak at 1x, and the shared chroma and static thresholds. All else is free.

constexpr FamilyCurves kSingleScaleCurves{
    .frames = {.threshold = {0.5f}},  // the Haar filter has one level, and shrinks large details too
    .presharpenByIso = {{100, 16}, {1600, 0}},
    .postsharpenByIso = {{100, 28}, {1600, 22}},
};

constexpr FamilyCurves kMultiScaleCurves{
    .frames = {{1.5f, 1, 1}, 128, 128},
    .fused = {{1.5f, 1.5f, 1}, 192, 128},
    .presharpenByIso = {{100, 16}, {1600, 0}},
    .fineGainByIso = {{100, 1.5f}, {1600, 1}},
    .mediumGainByIso = {{100, 1.25f}, {1600, 1}},
    .ditherGainByIso = Curve::flat(1024),
    .ditherMaxByIso = Curve::flat(2),
};

constexpr FamilyCurves kZoomCurves{
    .frames = {{1.5f, 1, 1}, 128, 128},
    .fused = {{1.5f, 1.5f, 1}, 192, 128},
    .presharpenByIso = {{40, 20}, {100, 20}, {300, 17}, {800, 14}, {1600, 10}},
    .presharpenByZoom = {{1, 1}, {4, 0.85f}},
    .postsharpenByIso = {{40, 39}, {100, 39}, {300, 31}, {800, 31}, {1600, 31}},
    .fineGainByIso = {{100, 1.25f}, {1600, 1}},
    .mediumGainByIso = {{100, 1}, {1600, 0.75f}},
    .bandGainByZoom = {{1, 0.8f}, {4, 1}},
    .ditherGainByIso = {{40, 5000}, {100, 4500}},
    .ditherMaxByIso = {{40, 2}, {100, 4}},
    .blendPeakByIso = {{40, 3}, {100, 3}, {300, 4}, {800, 4}, {1600, 5}},
};

constexpr FamilyCurves kLowLightCurves{
    .frames = {{1.5f, 1.25f, 1}, 160, 128},
    .fused = {{2, 1.5f, 1.25f}, 208, 128},
    .presharpenByIso = {{100, 16}, {1600, 8}},
    .postsharpenByIso = {{100, 28}, {3000, 20}},
    .fineGainByIso = {{100, 1.25f}, {3000, 0.75f}},
    .mediumGainByIso = {{100, 1}, {3000, 0.75f}},
    .bandGainByZoom = {{1, 0.8f}, {4, 1}},
    .ditherGainByIso = Curve::flat(4096),
    .ditherMaxByIso = Curve::flat(3),
    .blendPeakByIso = {{100, 4}, {800, 6}, {3000, 8}},
};

// ---- Shared by all families

constexpr std::array<Curve, kBandCount> kChromaThresholdByIso{
    Curve{{40, 0}, {100, 4}, {300, 8}, {800, 12}, {1600, 10}},
    Curve{{40, 0}, {100, 2}, {300, 5}, {800, 8}, {1600, 6}},
    Curve{{40, 0}, {100, 1}, {300, 3}, {800, 5}, {1600, 5}},
};
constexpr Curve kStaticLumaByIso{{100, 20}, {300, 45}, {800, 60}};
constexpr Curve kStaticChromaByIso{{100, 10}, {300, 30}, {800, 45}};

constexpr Curve kPresharpenCoringByIso{{100, 0}, {1600, 3}};  // grey levels
constexpr Curve kBandCoringByIso{{100, 0}, {1600, 6}};        // sixteenths of a grey level
constexpr int kMediumCoringSlope = 100;
constexpr int kFineCoringSlope = 400;
constexpr int kHaloFloor = 224;           // Q8 gain left beside strong edges
constexpr float kMovingGainShare = 0.5f;  // of the band gains, where the subject moved
constexpr float kSkinHueScale = -0.25f;
constexpr float kGreenHueScale = 0.1f;

// ---- From the curves to a row

constexpr int kMediumUnityGain = 64;
constexpr int kFineUnityGain = 256;
constexpr std::array<int16_t, 5> kNarrowBlur{16, 112, 256, 112, 16};
constexpr std::array<int16_t, 5> kWideBlur{24, 128, 208, 128, 24};

const FamilyCurves& curvesOf(TuningFamily family) {
  switch (family) {
    case TuningFamily::kSingleScale:
      return kSingleScaleCurves;
    case TuningFamily::kMultiScale:
      return kMultiScaleCurves;
    case TuningFamily::kLowLight:
      return kLowLightCurves;
    case TuningFamily::kZoom:
      break;
  }
  return kZoomCurves;
}

int16_t nearest(float value) { return static_cast<int16_t>(std::lround(value)); }

// `greyLevels` of white noise in the units of a wavelet band, 0 being the finest.
int16_t inBandUnits(float greyLevels, int band) {
  return nearest(greyLevels * static_cast<float>(2 << band));
}

PostWaveletParams waveletFilter(const Shrinkage& shrinkage, float noise) {
  PostWaveletParams filter{.filter_level = kBandCount};
  for (int band = 0; band < kBandCount; ++band) {
    filter.thr[band] = inBandUnits(shrinkage.threshold[band] * noise, band);
    filter.slope[2 * band] = shrinkage.slopeBelow;
    filter.slope[2 * band + 1] = shrinkage.slopeAbove;
  }
  return filter;
}

// The conditions of one row, and each group under them.
struct RowBuilder {
  const TuningStyle& style;
  float zoom;
  float iso;
  const FamilyCurves& curves = curvesOf(style.family);
  float noise = kNoisePerRootIso * std::sqrt(iso);

  bool is(TuningFamily family) const { return style.family == family; }
  bool secondEngine() const { return is(TuningFamily::kZoom) || is(TuningFamily::kLowLight); }
  bool noisy() const { return iso >= kLowestFilteredIso; }
  bool darkScene() const { return is(TuningFamily::kLowLight) && iso >= kLowestDarkSceneIso; }

  void setChromaTables(arx_vexa_tuning_t& row) const {
    if (style.chromaTables == ChromaTableKind::kSkinOnly) {
      row.hue_scale_skin = style.skinWeakening;
      return;
    }
    row.chroma_lut_mode = 1;
    row.chroma_lut_multi = style.chromaTables == ChromaTableKind::kHueSectors || zoom > 1;
    row.hue_scale_skin = kSkinHueScale;
    row.hue_scale_green = kGreenHueScale;
  }

  arx_vexa_sharpen_params_t sharpenPass(float level, float coring) const {
    return {style.narrowBlur ? kNarrowBlur : kWideBlur, nearest(coring), nearest(level), {80, 120}};
  }

  void setChromaNoise(arx_vexa_tuning_t& row) const {
    row.cnf.enable = noisy();
    for (int band = 0; band < kBandCount; ++band)
      row.cnf.thr[band] = nearest(kChromaThresholdByIso[band](iso));
    row.pre_proc_cnf = {.thr = row.cnf.thr, .ref_enable = darkScene(), .non_ref_enable = darkScene()};
  }

  HaarParams haar() const {
    const int threshold = inBandUnits(curves.frames.threshold[0] * noise, 0);
    return {.enable = is(TuningFamily::kSingleScale),
            .thr = threshold,
            .thr_ref = threshold,
            .strength = 16,
            .mode = 1};
  }

  FrameWaveletParams frameWavelet() const {
    const PostWaveletParams filter = waveletFilter(curves.frames, noise);
    const bool on = noisy() && !is(TuningFamily::kSingleScale);
    const int levels = noisy() ? 3 : 2;
    return {on, on, filter.thr, filter.slope, filter.thr, filter.slope, levels, levels};
  }

  PostWaveletParams postWavelet() const {
    PostWaveletParams filter = waveletFilter(curves.fused, noise * kFusedNoiseShare);
    filter.enable = is(TuningFamily::kMultiScale);
    return filter;
  }

  SkinMedianParams skinMedian() const {
    SkinMedianParams median{.enable = darkScene()};
    std::ranges::transform(kSkinSpeckThreshold, median.thr.begin(),
                           [&](float k) { return nearest(k * noise); });
    return median;
  }

  MultiScaleSharpenParams multiScale() const {
    const int coring = nearest(kBandCoringByIso(iso));
    const float byZoom = curves.bandGainByZoom(zoom);
    return {.enable = is(TuningFamily::kMultiScale),
            .bright = {20, 77, 0},
            .coring = {coring, kMediumCoringSlope, coring, kFineCoringSlope},
            .halo = {12, 52, 12, 52, kHaloFloor, kHaloFloor, kHaloFloor, kHaloFloor},
            .gain = {nearest(kMediumUnityGain * curves.mediumGainByIso(iso) * byZoom),
                     nearest(kFineUnityGain * curves.fineGainByIso(iso) * byZoom)},
            .motion = {448, 449, 16},  // half the gain where the weight sum is the reference's alone
            .contrast = {0, 256, 0},
            .saturation = {0, 0},
            .ms_coefs5 = {32, 128, 192, 128, 32},
            .ms_coefs3 = {128, 256, 128},
            .variant = style.chromaTables != ChromaTableKind::kSkinOnly};
  }

  // The second engine's post filter does the work of the post wavelet filter and the multi-scale sharpening.
  arx_vexa_enf_params_t noiseAndEdgeStage(const MultiScaleSharpenParams& edges) const {
    constexpr std::array<int, kBandCount> kEntryOfBand{2, 0, 1};
    const PostWaveletParams still = postWavelet();
    const PostWaveletParams moving =
        waveletFilter(curves.fused, noise * kFusedNoiseShare * kMovingNoiseFactor);
    arx_vexa_enf_params_t stage{.enable = 1};
    for (int band = 0; band < kBandCount; ++band) {
      const int entry = kEntryOfBand[band];
      stage.thr0_sb[entry] = still.thr[band];
      stage.thr1_sb[entry] = moving.thr[band];
      stage.slp0_sb[entry] = stage.slp1_sb[entry] = curves.fused.slopeBelow;
      stage.sln0_sb[entry] = stage.sln1_sb[entry] = curves.fused.slopeAbove;
    }
    std::ranges::copy(edges.bright, stage.bright_adapt.begin());
    std::ranges::copy(edges.coring, stage.coring.begin());
    std::ranges::copy(edges.halo, stage.haloadapt.begin());
    for (size_t band = 0; band < edges.gain.size(); ++band) {
      stage.totalgain[band] = edges.gain[band];
      stage.totalgain[band + 2] = nearest(kMovingGainShare * edges.gain[band]);
    }
    return stage;
  }

  DitherParams dither() const {
    const int16_t gain = nearest(curves.ditherGainByIso(iso));
    return {.enable = gain > 0,
            .gain = static_cast<uint16_t>(gain),
            .max = static_cast<uint8_t>(nearest(curves.ditherMaxByIso(iso))),
            .threshold = {inBandUnits(kGrainThreshold * noise, 0), inBandUnits(kGrainThreshold * noise, 1)}};
  }

  BlendParams blend() const {
    return {.lumaGain = 128,
            .lumaOffset = 0,
            .chromaGain = 128,
            .peak = nearest(curves.blendPeakByIso(iso)),
            .wmult = style.strictBlend ? std::array{8, 8, 8, 10, 12} : std::array{4, 4, 4, 5, 6},
            .chromaDS = style.strictBlend ? 2 : 0,
            .refWeight = 204,
            .affineThreshold = 3,
            .wmultScale = 1,
            .ratioThreshold = 0.95f};
  }

  arx_vexa_tuning_t row() const {
    arx_vexa_tuning_t row;
    row.noise_level = 10;
    setChromaTables(row);
    row.presharpen =
        sharpenPass(curves.presharpenByIso(iso) * curves.presharpenByZoom(zoom), kPresharpenCoringByIso(iso));
    row.postsharpen = sharpenPass(curves.postsharpenByIso(iso), 0);
    setChromaNoise(row);
    row.haar = haar();
    row.swt_filter = frameWavelet();
    row.swt_filter_post = postWavelet();
    row.fd_est.enable = !is(TuningFamily::kSingleScale);
    row.smart_fusion = {nearest(kStaticLumaByIso(iso)), nearest(kStaticChromaByIso(iso))};
    row.multi_scale = multiScale();
    row.dither = dither();
    row.skin_median = skinMedian();
    if (secondEngine()) {
      row.enf_postproc_y = noiseAndEdgeStage(row.multi_scale);
      row.blend = blend();
    }
    return row;
  }
};

}  // namespace

arx_vexa_tuning_t makeTuningRow(const TuningStyle& style, float zoom, int32_t iso) {
  arx_vexa_tuning_t row = RowBuilder{style, zoom, static_cast<float>(iso)}.row();
  row.iso = iso;
  return row;
}

}  // namespace arx
