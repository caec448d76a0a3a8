// One level of the stationary wavelet transform, streaming over one strip.
//
// Each input row that arrives drives at most one analysis line, whose low-pass is the next level's input row,
// and one synthesis line, whose noise row goes to the output stage. Every line runs as soon as its rows
// exist, so a ring holds just the rows that one line spans. Lines and rows are numbered as in the plane.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "image/wavelet_bands.h"
#include "noise/wavelet/level_kernels.h"
#include "noise/wavelet/output_stage.h"
#include "noise/wavelet/strip_rows.h"

#if TARNIK_HAS_NEON
#include "noise/wavelet/level_kernels_neon.h"
#endif

namespace arx {

class ISWTLevel {
 public:
  virtual ~ISWTLevel() = default;

  virtual Status allocate() = 0;

  // Where the next input row is to be written; null at level 0, whose rows lie in the source.
  virtual int16_t* dequeueLine() = 0;
  // Takes that row, and runs the lines that waited for it.
  virtual void enqueueLine() = 0;
  // Runs the lines that reach below the plane. Call it after the last row, for the finest level first.
  virtual void calcRemainder() = 0;

  virtual ISWTLevel* getNextLevel() const = 0;

  // The input rows that this level and the coarser ones need above and below the strip.
  virtual int getNegThrBuffering() const = 0;
  virtual int getPosThrBuffering() const = 0;
};

template <int level, int levels, typename T = SWTSample<level>>
class SWTLevel final : public ISWTLevel {
  static constexpr bool kIsFirst = level == 0;
  static constexpr bool kIsLast = level == levels - 1;
  static constexpr SWTGeometry kGeometry = kSWTGeometry[level];
  static constexpr int kNegTap = kGeometry.negTap;
  static constexpr int kPosTap = kGeometry.posTap;

 public:
  // Works back from the strip's output rows to the input rows behind them. `next` is null at the last level.
  SWTLevel(NoiseCurve curve, const SWTInput& input, ISWTLevel* next, NoiseFilter<levels>* parent)
      : mNext(next), mParent(parent), mInput(input), mCurve(curve), mInputRows(makeInputRows(input)) {
    const auto inPlane = [&](int y) { return std::clamp(y, 0, input.src.height); };
    mSynthesisLine = inPlane(input.firstRow - kGeometry.boxBefore);
    mSynthesisEnd = inPlane(input.endRow() + kGeometry.boxAfter);
    mAnalysisLine = mWindowStart = inPlane(mSynthesisLine - kPosTap);
    mAnalysisEnd = mWindowEnd = inPlane(mSynthesisEnd + kNegTap);
    if constexpr (!kIsLast) {
      mAnalysisLine = std::min(mAnalysisLine, input.firstRow - next->getNegThrBuffering());
      mAnalysisEnd = std::max(mAnalysisEnd, input.endRow() + next->getPosThrBuffering());
    }
    mInputLine = inPlane(mAnalysisLine - kNegTap);
    mLookBack = input.firstRow - mInputLine;
    mLookAhead = inPlane(mAnalysisEnd + kPosTap) - input.endRow();
  }

  Status allocate() override {
    const Size plane = mInput.src.size();
    if constexpr (!kIsFirst) RETURN_IF_FAILED(mInputRows.allocate(plane, kGeometry.tapRows()));
    for (SWTRowRing& band : mBandRows) RETURN_IF_FAILED(band.allocate(plane, kGeometry.tapRows()));
    return Status::kOk;
  }

  // For a run in place, before any strip starts: saves the source rows that belong to other strips.
  Status preserveSurroundings() requires kIsFirst { return mInputRows.preserve(mLookBack, mLookAhead); }

  int16_t* dequeueLine() override {
    if constexpr (!kIsFirst) return mInputRows[mInputLine];
    return nullptr;
  }

  void enqueueLine() override {
    if constexpr (!kIsFirst) padSWTRow(mInputRows[mInputLine], mInput.src.width, kNegTap, kPosTap);
    if (mInputLine++ >= mAnalysisLine + kPosTap) advance();
  }

  void calcRemainder() override {
    while (mAnalysisLine < mAnalysisEnd) advance();
    while (mSynthesisLine < mSynthesisEnd) filterThresholded();
  }

  ISWTLevel* getNextLevel() const override { return mNext; }
  int getNegThrBuffering() const override { return mLookBack; }
  int getPosThrBuffering() const override { return mLookAhead; }
  int totalRows() const { return mLookBack + mInput.numRows + mLookAhead; }

 private:
  using InputRows = std::conditional_t<kIsFirst, SWTSourceRows, SWTRowRing>;

  static InputRows makeInputRows([[maybe_unused]] const SWTInput& input) {
    if constexpr (kIsFirst) {
      return SWTSourceRows(input);
    } else {
      return {};
    }
  }

  SWTBandRows bandRows(int y) const { return {mBandRows[0][y], mBandRows[1][y], mBandRows[2][y]}; }

  void advance() {
    calcThresholded();
    if (mSynthesisLine < mSynthesisEnd && mSynthesisLine + kNegTap < mAnalysisLine) filterThresholded();
  }

  // One analysis line.
  void calcThresholded() {
    const int y = mAnalysisLine++;
    const T* upper = mInputRows[y - kNegTap];
    const T* lower = mInputRows[y + kPosTap];
    const int width = mInput.src.width;
    if constexpr (kIsLast) {
      computeLAndThrLast<level>(upper, lower, mCurve, bandRows(y), nullptr, width);
    } else {
      int16_t* lowPass = mNext->dequeueLine();
      const bool inWindow = y >= mWindowStart && y < mWindowEnd;
      if constexpr (kIsFirst) {
        const auto analyse = inWindow ? computeLAndThrFirst : computeLOnlyFirst;
        analyse(upper, lower, mCurve, bandRows(y), lowPass, width);
      } else {
        const auto analyse = inWindow ? computeLAndThrMiddle : computeLOnly;
        analyse(upper, lower, mCurve, bandRows(y), lowPass, width);
      }
      mNext->enqueueLine();
    }
  }

  // One synthesis line.
  void filterThresholded() {
    const int y = mSynthesisLine++;
    synthesiseWaveletLine<level>(bandRows(y - kPosTap), bandRows(y + kNegTap), mParent->noiseRow(level, y),
                                 mInput.src.width);
    mParent->template enqueueNoiseRow<level>(y);
  }

  ISWTLevel* mNext;
  NoiseFilter<levels>* mParent;
  SWTInput mInput;
  NoiseCurve mCurve;

  InputRows mInputRows;
  std::array<SWTRowRing, 3> mBandRows;  // vertical, horizontal, diagonal

  int mLookBack;   // input rows above the strip
  int mLookAhead;  // and below it
  int mInputLine;  // the next input row to arrive
  int mAnalysisLine, mAnalysisEnd;
  int mWindowStart, mWindowEnd;  // the analysis lines whose bands the synthesis reads
  int mSynthesisLine, mSynthesisEnd;
};

}  // namespace arx
