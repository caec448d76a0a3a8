// Fuses registered frames into their weighted mean, with filter graphs:
//
//   reference -> resize -> x refWeight ---------------> sums
//   frame -----> warp ---> x weight ------------------> sums -> / weight sum -> fused image
//                  '-> error against the reference -> weight -> weight sum
//
// Call setRefFrame, then addFrame for each other frame. Finish once: by adding a frame as the last, or with
// normalizeOutput. When a call returns, failed or not, none of its tasks is left running.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "filtergraph/graphs/main_sub_block.h"
#include "filtergraph/task_scheduler.h"
#include "image/buffer.h"
#include "image/transform.h"
#include "platform/status.h"
#include "tuning/parameters.h"

namespace arx {

// T is the type of the sums.
template <typename T>
class CoreLoop {
 public:
  // The caller's planes: packed, of the fusion grid's size, and with any contents.
  struct Planes {
    Nv21 reference;  // receives the resized reference, unless that needs no resizing
    Nv21 fused;      // holds each warped frame in turn, and the mean in the end
    T* sums;         // one for each byte of an image
  };

  // The grid shows the rectangle `crop` of frames of the size `frame`.
  CoreLoop(FilterGraph::TaskScheduler& scheduler, const BlendParams& tuning, Size frame, Rect crop,
           const Planes& planes);

  // Frames are packed. The reference must last until the end.
  Status setRefFrame(Nv21 frame, int index);
  Status addFrame(const AffineTransform& affine, ConstNv21 frame, int index, bool last);
  Status normalizeOutput();

  // The weight of the reference, and the most that another frame gets.
  int refWeight() const { return mRefWeight; }

  // How much weight each pixel has gathered, the reference's included.
  Plane<uint16_t> weightSum() const { return mWeightSum.plane(); }

  // The weights of the latest frame, at half size. After the fusion the plane is free for other uses.
  Plane<uint8_t> weightMap() const { return mWeightMap.plane(); }

  const FilterGraph::ImageDesc mInYDesc;
  const FilterGraph::ImageDesc mInUVDesc = mInYDesc.chroma();
  const FilterGraph::ImageDesc mOutYDesc;
  const FilterGraph::ImageDesc mOutUVDesc = mOutYDesc.chroma();
  const FilterGraph::ImageDesc mHalfDesc;

 private:
  template <typename Element>
  using Link = FilterGraph::ImageDescData<Element>;

  static constexpr FilterGraph::InOutType kAccType =
      sizeof(T) == sizeof(uint16_t) ? FilterGraph::U8_U16 : FilterGraph::U8_U32;

  Status seedSums();
  Status scheduleFrame(const AffineTransform& affine, ConstNv21 frame, int index, bool last);
  Status scheduleWeights(int index, bool last);
  Status scheduleBlend(bool last);
  Status dumpImage(const Link<uint8_t>& luma, const Link<uint8_t>& chroma, std::string_view name);
  Status dumpWeights(int index);
  void bindSums(FilterGraph::Graph& graph);
  void bindFusedImage(FilterGraph::Graph& graph);

  FilterGraph::TaskScheduler& mScheduler;
  const BlendParams mTuning;
  const int mRefWeight;
  int mRefIdx = -1;

  // A graph that reads one of these waits for the graph that writes it.
  Link<uint8_t> mRefY, mRefUV;
  Link<uint8_t> mWarpY, mWarpUV;
  Link<T> mAccY, mAccUV;
  Link<uint16_t> mWeightSum{mOutYDesc};
  Link<uint8_t> mWeightMap{mHalfDesc};
  Link<uint16_t> mDenom{mHalfDesc};

  // Built for the first added frame, and run again for the others.
  std::unique_ptr<FilterGraph::MainSubBlock> mMainSubBlock;
  std::unique_ptr<FilterGraph::Graph> mBlend;
};

extern template class CoreLoop<uint32_t>;

}  // namespace arx
