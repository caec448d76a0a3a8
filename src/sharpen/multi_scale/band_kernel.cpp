#include "sharpen/multi_scale/band_kernel.h"

#include <algorithm>
#include <utility>

#include "image/buffer.h"
#include "platform/cpu.h"
#include "sharpen/multi_scale/gain_rows.h"
#include "sharpen/multi_scale/output_row.h"
#include "sharpen/row_ring.h"
#include "sharpen/separable.h"

namespace arx {
namespace {

// How far each stage reaches beyond the band, on every side.
constexpr int kGainMargin = 1;                  // for the 3x3 mean of the gains
constexpr int kDetailMargin = kGainMargin + 2;  // for the 5x5 mean of the coring gains, and the third blur
constexpr int kBlur1Margin = kDetailMargin + 1;

// The rows of scratch that each stage keeps.
constexpr int kLumaRows = 4;  // from the output row to the newest row of detail
constexpr int kBlurRows = 5;  // of the first two levels each; the third keeps one
constexpr int kRowPassRows = 3 + 3 + 5;
constexpr int kCoringMeanRows = 5;  // this and the next two for each detail band
constexpr int kGainMeanRows = 3;
constexpr int kUnsmoothedRows = 1;
constexpr int kScratchRows = kLumaRows + 2 * kBlurRows + 1 + kRowPassRows +
                             2 * (kCoringMeanRows + kGainMeanRows + kUnsmoothedRows) + kModulationScratchRows;

// The first blur keeps the four bits that a column pass would drop.
constexpr int kBlur1ColumnShift = kBlurColumnShift - kBlurLevelBits;

// Hands out the rows of a band's scratch.
class BandScratch {
 public:
  BandScratch(Plane<int16_t> rows, Rect band) : mRows(rows), mBand(band) {}

  Plane<int16_t> take(int count) { return mRows.rows(std::exchange(mTaken, mTaken + count), count); }

  // A ring of `count` rows that covers the band and a margin.
  template <typename T = int16_t>
  RowRing<T> ring(int count, int margin) {
    const Plane<int16_t> rows = take(count);
    return {{reinterpret_cast<T*>(rows.data), rows.width, count, rows.stride},
            {mBand.left - margin, mBand.top - margin, mBand.width + 2 * margin, mBand.height + 2 * margin}};
  }

 private:
  Plane<int16_t> mRows;
  Rect mBand;
  int mTaken = 0;
};

// The luma and its three blur levels, which go on beyond the frame as the blur of its repeated edges.
class BlurCascade {
 public:
  BlurCascade(ConstPlane<uint8_t> source, const MultiScaleSharpenParams& params, BandScratch& scratch)
      : mSource(source),
        mLuma(scratch.ring<uint8_t>(kLumaRows, kDetailMargin)),
        mBlur1(scratch.ring(kBlurRows, kBlur1Margin)),
        mBlur2(scratch.ring(kBlurRows, kDetailMargin)),
        mBlur3(scratch.ring(1, kGainMargin)),
        mFilter1(RowRing<const uint8_t>::whole(source), mBlur1, {params.ms_coefs3, kBlurRowShift},
                 {params.ms_coefs3, kBlur1ColumnShift}, scratch.take(3)),
        mFilter2(mBlur1, mBlur2, {params.ms_coefs3, kBlurRowShift}, {params.ms_coefs3, kBlurColumnShift},
                 scratch.take(3)),
        mFilter3(mBlur2, mBlur3, {params.ms_coefs5, kBlurRowShift}, {params.ms_coefs5, kBlurColumnShift},
                 scratch.take(5)) {}

  // Makes the detail of rows y - 3 to y available, and the third level of row y - 2. Call it for every row.
  void advanceTo(int y) {
    const uint8_t* samples = mSource.clampedRow(y);
    uint8_t* padded = std::fill_n(mLuma.row(y), kDetailMargin, samples[0]);
    std::fill_n(std::copy_n(samples, mSource.width, padded), kDetailMargin, samples[mSource.width - 1]);

    mFilter1.computeThrough(y + 1);
    mFilter2.computeThrough(y);
    mFilter3.computeThrough(y - 2);
  }

  DetailRow detail(int x, int y) const { return {mLuma.from(x, y), mBlur1.from(x, y), mBlur2.from(x, y)}; }
  const int16_t* blur3(int x, int y) const { return mBlur3.from(x, y); }

 private:
  ConstPlane<uint8_t> mSource;
  RowRing<uint8_t> mLuma;
  RowRing<int16_t> mBlur1, mBlur2, mBlur3;
  ConvSep16_3x3<uint8_t> mFilter1;
  ConvSep16_3x3<int16_t> mFilter2;
  ConvSep16_5x5<int16_t> mFilter3;
};

// The horizontal means of the latest N rows of both detail bands: the first half of an N x N mean.
template <size_t N>
class MeansHistory {
 public:
  MeansHistory(BandScratch& scratch, int margin) : mRings{scratch.ring(N, margin), scratch.ring(N, margin)} {}

  PerDetailBand<int16_t*> row(int y) const { return {mRings.m.row(y), mRings.s.row(y)}; }
  PerDetailBand<TapRows<int16_t, N>> around(int y) const {
    return {mRings.m.template rowsAround<N>(y), mRings.s.template rowsAround<N>(y)};
  }

 private:
  PerDetailBand<RowRing<int16_t>> mRings;
};

}  // namespace

Size bandScratchSize(int frameWidth) {
  return {roundUpTo(frameWidth + 2 * kBlur1Margin, kCacheLineElements<int16_t>), kScratchRows};
}

template <int A, int B, int C, int D>
void EdgeSharpenSepMultiScale_process_MA(const EdgeMultiScaleBand& band) {
  const auto [width, height] = band.source.size();
  const Rect region{0, band.bandTop, width, band.bandHeight};
  if (region.empty()) return;

  const BandGainRule gainRule(band.params);
  const EdgeOutputRule outputRule(band.params);
  const auto chromaGainOf = [&table = band.chromaLut](int v, int u) {
    return nearestChromaGain(table, v, u);
  };

  BandScratch scratch(band.scratch, region);
  BlurCascade cascade(band.source.luma, band.params, scratch);
  const MeansHistory<kCoringMeanRows> coringMeans(scratch, kDetailMargin);
  const MeansHistory<kGainMeanRows> gainMeans(scratch, kGainMargin);
  const PerDetailBand<int16_t*> unsmoothed{scratch.take(kUnsmoothedRows).data,
                                           scratch.take(kUnsmoothedRows).data};
  ModulationRows modulation(band.weightSum, band.source.chroma, chromaGainOf, region,
                            scratch.take(kModulationScratchRows));
  const int gainWidth = width + 2 * kGainMargin;

  // The gains follow the detail by two rows, and the output follows the gains by one.
  for (int detailY = region.top - kDetailMargin; detailY < region.bottom() + kDetailMargin; ++detailY) {
    cascade.advanceTo(detailY);
    coringMeansRow(cascade.detail(-kDetailMargin, detailY), gainRule, gainWidth, unsmoothed,
                   coringMeans.row(detailY));

    const int gainY = detailY - 2;
    if (gainY < region.top - kGainMargin) continue;
    // Away from the frame's top and bottom the fine term of the halo signal, if there is one, counts half.
    constexpr int kInnerFineShift = A == 0 ? B : B + 1;
    const bool isInner = gainY >= 0 && detailY < height;
    const auto gainRow = isInner ? GainSmooth5x5OutputRowClamp<A, kInnerFineShift, C, D>
                                 : GainSmooth5x5OutputRowClamp<A, B, C, D>;
    gainRow(
        {cascade.detail(-kGainMargin, gainY), cascade.blur3(-kGainMargin, gainY), coringMeans.around(gainY)},
        gainRule, gainWidth, unsmoothed);
    GainSmooth3x3OutputRow_HORZ(unsmoothed.m, width, gainMeans.row(gainY).m);
    GainSmooth3x3OutputRow_HORZ(unsmoothed.s, width, gainMeans.row(gainY).s);

    const int y = gainY - 1;
    if (y < region.top) continue;
    GainSmooth3x3OutputRow({cascade.detail(0, y), gainMeans.around(y), modulation(y)}, outputRule, width,
                           band.destination.row(y));
  }
}

template void EdgeSharpenSepMultiScale_process_MA<0, 0, 2, 1>(const EdgeMultiScaleBand&);
template void EdgeSharpenSepMultiScale_process_MA<-1, 4, 2, 2>(const EdgeMultiScaleBand&);

}  // namespace arx
