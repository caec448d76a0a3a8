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
using BandCurves = std::array<Curve, kBandCount>;  // fine to coarse

// A wavelet shrinkage, relative to the noise of one frame.
struct Shrinkage {
  BandCurves thresholdByIso;  // multiples of each band's noise
  int16_t slopeBelow;         // Q8, at most 256
  int16_t slopeAbove;
};

// ---- Luma noise

constexpr float kNoisePerRootIso = 0.2f;  // luma noise of one frame in grey levels, over sqrt(ISO)

constexpr float kHaarThreshold = 0.25f;  // of the noise; low, as this filter shrinks large details too

// Fine detail is spared most: demosaicing and enlarging move the noise toward the coarse bands.
// The slope leaves over a quarter of small details; more smoothing scores a little higher, and looks waxy.
constexpr Shrinkage kFusedShrinkage{{Curve{{100, 0.35f}, {400, 0.5f}, {1600, 0.7f}}, Curve::flat(0.7f),
                                     Curve{{100, 0.5f}, {400, 0.9f}, {1600, 1.2f}}},
                                    184,
                                    128};
// Where the subject moved, only the reference is left; it is shrunk as the noise of that one frame, not of
// the fused ones, so that what sharpening remains there does not turn its grain crunchy.
constexpr float kMovingNoiseFactor = 3;

// Filtering each frame gains nothing over filtering the result, unless the blend's peak is low for the noise.
constexpr Shrinkage kFrameShrinkage{
    {Curve{{300, 0.5f}, {1600, 2}}, Curve{{300, 0.3f}, {1600, 1.2f}}, Curve::flat(0)}, 128, 128};

constexpr float kGrainThreshold = 0.25f;  // of a band's noise; more would bring the noise back as dither
constexpr std::array<float, 3> kSkinSpeckThreshold{2, 3, 4};  // of a frame's noise, by distance from a face

// ---- Chroma noise

// Colour detail is as faint as colour noise, so the pyramid pays only in poor light.
constexpr BandCurves kChromaThresholdByIso{
    Curve{{640, 0}, {800, 3}, {1600, 4}, {3000, 6}},
    Curve{{640, 0}, {800, 1}, {1600, 2}, {3000, 3}},
    Curve{{640, 0}, {800, 1}, {1600, 1}, {3000, 2}},
};

// A threshold of 1 removes no detail, but the pyramid rounds upward. One pass before fusion and one after it
// take most of the colour cast out of the first engine, whose warp and division round downward.
constexpr uint8_t kRoundingThreshold = 1;

// ---- Fusion

constexpr Curve kStaticLumaByIso{{100, 20}, {300, 45}, {800, 60}};
constexpr Curve kStaticChromaByIso{{100, 10}, {300, 30}, {800, 45}};

// Once noise alone makes frames differ by three peaks, the second engine all but stops blending. Erring on
// the high side costs little.
constexpr Curve kBlendPeakByIso{{100, 4}, {400, 6}, {900, 8}, {1000, 10}};
// A camera's chroma noise is as strong as its luma noise and more widely correlated, so chroma differences
// in full would take that noise for motion. A quarter of them still rejects a subject that moves in colour
// alone.
constexpr int kQuarterChroma = 2;  // blend.chromaDS

// ---- Sharpening
//
// It makes up for the lens and for the two interpolations, and stops short of a visible halo.

constexpr Curve kPresharpenCoringByIso{{100, 1}, {400, 2}, {1600, 3}};  // grey levels
constexpr int16_t kReferenceWeight = 448;  // the weight sum where the reference alone was fused
constexpr int16_t kHalfMotionGain = 16;    // of 32

// The strengths that differ between families. A family leaves out those of filters that it does not run.
struct FamilyCurves {
  Curve presharpenByIso;                                 // level
  Curve presharpenCoringByIso = kPresharpenCoringByIso;  // grey levels
  Curve postsharpenByIso = Curve::flat(0);               // level of the single-scale pass
  Curve fineGainByZoom = Curve::flat(0);                 // times that the S band is added
  Curve fineGainFloorByIso = Curve::flat(0);             // the least of it, whatever the zoom
  Curve fineCoringShareByIso = Curve::flat(1);           // of the band coring
  // The weight sums between which the band gains rise from their share where the reference alone was fused.
  std::array<int16_t, 3> motion = {kReferenceWeight, kReferenceWeight + 1, kHalfMotionGain};
};

// At 1x the fusion grid is no finer than the frames, and needs far less gain than from 1.5x up. The first
// engine's 4x slots serve 1x too, and the zoom family's 1x slots also weigh most at 2x, so these compromise.
constexpr Curve kPresharpenByIso{{100, 20}, {400, 18}, {1600, 16}};
// Nothing filters the single-scale family's fused luma, and its pass on the result has no coring: in good
// light at 1x it sharpens the grain that fusion has left.
constexpr FamilyCurves kSingleScaleCurves{.presharpenByIso = {{100, 26}, {400, 24}, {1600, 20}},
                                          .postsharpenByIso = {{100, 24}, {200, 28}}};
// The multi-scale family's 4x slot alone serves every zoom below 4x, real cameras' frames among them. These
// carry faint texture and correlated grain that fusion keeps, since every frame has it; a wide coring keeps
// them out of the frames' pass, which can then be stronger, and the fine band weaker, than elsewhere. In poor
// light the noise filter has taken the grain and fine detail from the fused frame: the fine band's coring
// then only takes faint detail, and more fine gain gives it back. Where few frames were fused, as on a
// moving subject, the picture keeps a frame's grain, and sharpening it would leave more than one frame has.
constexpr FamilyCurves kMultiScaleCurves{
    .presharpenByIso = {{100, 24}, {400, 28}, {800, 28}, {1600, 24}},
    .presharpenCoringByIso = {{100, 4}, {200, 5}, {400, 6}, {800, 7}, {1600, 8}},
    .fineGainByZoom = {{4, 1.3f}, {6, 3}},
    .fineGainFloorByIso = {{400, 1.3f}, {800, 1.8f}},
    .fineCoringShareByIso = {{200, 1}, {300, 0}},
    .motion = {kReferenceWeight, 4 * kReferenceWeight, 0}};
// The second engine's families: at 1x the sharpening of the frames is all that a still part gets, and a
// higher coring keeps it off faint texture and grain.
constexpr Curve kSecondEnginePresharpenCoringByIso{{100, 3}, {400, 4}, {1600, 5}};
constexpr FamilyCurves kZoomCurves{.presharpenByIso = kPresharpenByIso,
                                   .presharpenCoringByIso = kSecondEnginePresharpenCoringByIso,
                                   .fineGainByZoom = {{1, 1.25f}, {4, 3}}};
constexpr FamilyCurves kLowLightCurves{.presharpenByIso = kPresharpenByIso,
                                       .presharpenCoringByIso = kSecondEnginePresharpenCoringByIso,
                                       .fineGainByZoom = {{1, 1.15f}, {2, 3}}};

constexpr float kMediumGain = 0;  // times that the M band is added; it only widens the halo
constexpr int kBandCoring = 8;    // sixteenths of a grey level
constexpr int kMediumCoringSlope = 100;
constexpr int kFineCoringSlope = 400;
constexpr int kHaloFloor = 250;            // Q8 gain left beside strong edges
constexpr float kMovingGainShare = 0.75f;  // of the band gains where the subject moved, from 4x up
// The second engine keeps the reference alone where the subject moved. At 1x it is as sharp as one frame, and
// the sharpening of the frames has made it sharper, so it gets none of the band gains: any more leaves moving
// parts grainier than one frame. Enlarged, it has lost some sharpness, and gets more back the more it was
// enlarged.
constexpr Curve kMovingGainShareByZoom{{1, 0}, {2, kMovingGainShare / 3}, {4, kMovingGainShare}};
constexpr float kSkinHueScale = -0.25f;
constexpr float kGreenHueScale = 0.1f;

// ---- The calibrated slot
//
// These values of TOLVEX_KASTU at 1x are fixed, and a test pins them. They take the place of those above.

constexpr int kCalibratedLowestFilteredIso = 80;
constexpr BandCurves kCalibratedChromaThreshold{
    Curve{{40, 0}, {100, 4}, {300, 8}, {800, 12}, {1600, 10}},
    Curve{{40, 0}, {100, 2}, {300, 5}, {800, 8}, {1600, 6}},
    Curve{{40, 0}, {100, 1}, {300, 3}, {800, 5}, {1600, 5}},
};
constexpr Curve kCalibratedPresharpen{{100, 20}, {300, 17}, {800, 14}, {1600, 10}};
constexpr Curve kCalibratedPostsharpen{{100, 39}, {300, 31}};
constexpr Curve kCalibratedDitherGain{{40, 5000}, {100, 4500}};
constexpr Curve kCalibratedDitherMax{{40, 2}, {100, 4}};
constexpr Curve kCalibratedBlendPeak{{100, 3}, {300, 4}, {800, 4}, {1600, 5}};

// That peak is low for the noise above ISO 400, so the engine would take noise for motion and all but stop
// blending. Filtering the frames' luma harder keeps the noise below it. Camera noise is correlated, so its
// luma lies mostly in the middle and coarse bands; the peak is lowest for the noise from ISO 1000 up, and
// there their filter is full. Up to ISO 400 the frames' filter is as light as the other sets' would be.
constexpr Shrinkage kCalibratedFrameShrinkage{
    {Curve{{300, 0.5f}, {400, 0.62f}, {1600, 1}}, Curve{{300, 0.3f}, {400, 0.37f}, {1000, 3}},
     Curve{{400, 0}, {1000, 3}}},
    128,
    128};
// From ISO 800 the frames' chroma noise also cuts their weights. A 3 x 3 median takes its specks out and
// leaves the frames' colour edges where they are; a chroma pyramid would bleed faint colour, and the result's
// own, whose thresholds are fixed, already bleeds as much of it as a picture can lose.
constexpr int kCalibratedLowestFrameMedianIso = 800;
// The share of the post filter's thresholds that is left where the frames came filtered harder.
constexpr Curve kCalibratedFusedShrinkageShare{{400, 1}, {1600, 0.35f}};

// ---- From the curves to a row

constexpr int kMediumUnityGain = 64;
constexpr int kFineUnityGain = 256;
constexpr int kDitherUnityGain = 4096;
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

// The conditions of one row, and each group under them.
struct RowBuilder {
  const TuningStyle& style;
  float zoom;
  float iso;
  const FamilyCurves& curves = curvesOf(style.family);
  float noise = kNoisePerRootIso * std::sqrt(iso);

  bool is(TuningFamily family) const { return style.family == family; }
  bool secondEngine() const { return is(TuningFamily::kZoom) || is(TuningFamily::kLowLight); }

  PostWaveletParams waveletFilter(const Shrinkage& shrinkage, float noiseFactor = 1) const {
    PostWaveletParams filter{.filter_level = kBandCount};
    for (int band = 0; band < kBandCount; ++band) {
      filter.thr[band] = inBandUnits(shrinkage.thresholdByIso[band](iso) * noise * noiseFactor, band);
      filter.slope[2 * band] = shrinkage.slopeBelow;
      filter.slope[2 * band + 1] = shrinkage.slopeAbove;
    }
    return filter;
  }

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

  void setChromaThresholds(auto& filter, const BandCurves& thresholds) const {
    for (int band = 0; band < kBandCount; ++band) filter.thr[band] = nearest(thresholds[band](iso));
  }

  void setChromaNoise(arx_vexa_tuning_t& row) const {
    setChromaThresholds(row.cnf, kChromaThresholdByIso);
    if (!secondEngine()) {
      row.cnf.thr[0] = std::max(row.cnf.thr[0], kRoundingThreshold);
      row.pre_proc_cnf = {.thr = {kRoundingThreshold}, .ref_enable = 1, .non_ref_enable = 1};
    }
    row.cnf.enable = row.cnf.thr[0] > 0;
  }

  HaarParams haar() const {
    const int threshold = inBandUnits(kHaarThreshold * noise, 0);
    return {.enable = is(TuningFamily::kSingleScale),
            .thr = threshold,
            .thr_ref = threshold,
            .strength = 16,
            .mode = 1};
  }

  // This filter, the skin median and the dither are off, but hold values that suit a switch turned on.
  FrameWaveletParams frameWavelet() const {
    const PostWaveletParams filter = waveletFilter(kFrameShrinkage);
    return {0, 0, filter.thr, filter.slope, filter.thr, filter.slope, kBandCount, kBandCount};
  }

  PostWaveletParams postWavelet() const {
    PostWaveletParams filter = waveletFilter(kFusedShrinkage);
    filter.enable = is(TuningFamily::kMultiScale);
    return filter;
  }

  SkinMedianParams skinMedian() const {
    SkinMedianParams median;
    std::ranges::transform(kSkinSpeckThreshold, median.thr.begin(),
                           [&](float k) { return nearest(k * noise); });
    return median;
  }

  MultiScaleSharpenParams multiScale() const {
    const int fineCoring = nearest(kBandCoring * curves.fineCoringShareByIso(iso));
    return {.enable = is(TuningFamily::kMultiScale),
            .bright = {20, 77, 0},
            .coring = {kBandCoring, kMediumCoringSlope, fineCoring, kFineCoringSlope},
            .halo = {12, 52, 12, 52, kHaloFloor, kHaloFloor, kHaloFloor, kHaloFloor},
            .gain = {nearest(kMediumUnityGain * kMediumGain),
                     nearest(kFineUnityGain *
                             std::max(curves.fineGainByZoom(zoom), curves.fineGainFloorByIso(iso)))},
            .motion = curves.motion,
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
    const PostWaveletParams moving = waveletFilter(kFusedShrinkage, kMovingNoiseFactor);
    arx_vexa_enf_params_t stage{.enable = 1};
    for (int band = 0; band < kBandCount; ++band) {
      const int entry = kEntryOfBand[band];
      stage.thr0_sb[entry] = still.thr[band];
      stage.thr1_sb[entry] = moving.thr[band];
      stage.slp0_sb[entry] = stage.slp1_sb[entry] = kFusedShrinkage.slopeBelow;
      stage.sln0_sb[entry] = stage.sln1_sb[entry] = kFusedShrinkage.slopeAbove;
    }
    std::ranges::copy(edges.bright, stage.bright_adapt.begin());
    std::ranges::copy(edges.coring, stage.coring.begin());
    std::ranges::copy(edges.halo, stage.haloadapt.begin());
    for (size_t band = 0; band < edges.gain.size(); ++band) {
      stage.totalgain[band] = edges.gain[band];
      stage.totalgain[band + 2] = nearest(kMovingGainShareByZoom(zoom) * edges.gain[band]);
    }
    return stage;
  }

  DitherParams dither() const {
    return {.gain = kDitherUnityGain,
            .max = static_cast<uint8_t>(nearest(kGrainThreshold * noise) + 1),
            .threshold = {inBandUnits(kGrainThreshold * noise, 0), inBandUnits(kGrainThreshold * noise, 1)}};
  }

  BlendParams blend() const {
    return {.lumaGain = 128,
            .lumaOffset = 0,
            .chromaGain = 128,
            .peak = nearest(kBlendPeakByIso(iso)),
            .wmult = style.strictBlend ? std::array{8, 8, 8, 10, 12} : std::array{4, 4, 4, 5, 6},
            .chromaDS = kQuarterChroma,
            .refWeight = 204,
            .affineThreshold = 3,
            .wmultScale = 1,
            .ratioThreshold = 0.95f};
  }

  void calibrate(arx_vexa_tuning_t& row) const {
    const bool noisy = iso >= kCalibratedLowestFilteredIso;
    row.cnf.enable = row.swt_filter.enable = row.swt_filter.enable_ref = noisy;
    setChromaThresholds(row.cnf, kCalibratedChromaThreshold);
    if (noisy) {
      const PostWaveletParams frames = waveletFilter(kCalibratedFrameShrinkage);
      row.swt_filter.thr = row.swt_filter.thr_ref = frames.thr;
      row.swt_filter.slope = row.swt_filter.slope_ref = frames.slope;
      const bool speckled = iso >= kCalibratedLowestFrameMedianIso;
      row.pre_proc_cnf = {.median = speckled, .ref_enable = speckled, .non_ref_enable = speckled};
      const float share = kCalibratedFusedShrinkageShare(iso);
      for (auto* thresholds : {&row.enf_postproc_y.thr0_sb, &row.enf_postproc_y.thr1_sb}) {
        for (uint16_t& threshold : *thresholds) threshold = nearest(threshold * share);
      }
    }
    row.swt_filter.filter_level = row.swt_filter.filter_level_ref = noisy ? 3 : 2;
    row.presharpen.level = nearest(kCalibratedPresharpen(iso));
    row.postsharpen.level = nearest(kCalibratedPostsharpen(iso));
    row.dither.enable = 1;
    row.dither.gain = nearest(kCalibratedDitherGain(iso));
    row.dither.max = nearest(kCalibratedDitherMax(iso));
    row.blend.peak = nearest(kCalibratedBlendPeak(iso));
  }

  arx_vexa_tuning_t row() const {
    arx_vexa_tuning_t row;
    row.noise_level = 10;
    setChromaTables(row);
    row.presharpen = sharpenPass(curves.presharpenByIso(iso), curves.presharpenCoringByIso(iso));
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
    if (style.calibratedAt1x && zoom == 1) calibrate(row);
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
