// The owners of pixel memory. Allocation can fail and says so; nothing here throws.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

#include "image/plane.h"
#include "platform/cpu.h"
#include "platform/status.h"

namespace arx {

enum class Fill { kNothing, kZeros };

namespace detail {

void* allocateElements(size_t count, size_t elementSize, Fill fill);

struct FreeElements {
  size_t bytes = 0;
  void operator()(void* elements) const;
};

}  // namespace detail

// An array of exactly the size asked for.
template <typename T>
class Buffer {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  Buffer() = default;
  Buffer(Buffer&& other) noexcept { *this = std::move(other); }
  Buffer& operator=(Buffer&& other) noexcept {
    mData = std::move(other.mData);
    mSize = std::exchange(other.mSize, 0);
    return *this;
  }

  // Replaces the contents. After a failure the buffer is empty.
  Status allocate(size_t count, Fill fill = Fill::kNothing) {
    reset();
    mData = {static_cast<T*>(detail::allocateElements(count, sizeof(T), fill)), {count * sizeof(T)}};
    if (!mData) return Status::kFailed;
    mSize = count;
    return Status::kOk;
  }

  void reset() { *this = {}; }

  T* data() const { return mData.get(); }
  size_t size() const { return mSize; }
  bool empty() const { return mSize == 0; }
  std::span<T> span() const { return {data(), mSize}; }
  T& operator[](size_t index) const { return data()[index]; }

 private:
  std::unique_ptr<T, detail::FreeElements> mData;
  size_t mSize = 0;
};

// A packed view that owns its pixels. It passes for a plain `View` wherever one is wanted.
template <typename View, typename T>
class OwningView : public View {
 public:
  OwningView() = default;
  OwningView(OwningView&& other) noexcept { *this = std::move(other); }
  OwningView& operator=(OwningView&& other) noexcept {
    View::operator=(std::exchange<View>(other, {}));
    mPixels = std::move(other.mPixels);
    return *this;
  }

  // Replaces the contents. After a failure the view is empty.
  Status allocate(Size size, Fill fill = Fill::kNothing) {
    reset();
    RETURN_IF_FAILED(
        mPixels.allocate(std::is_same_v<View, Nv21> ? Nv21::packedBytes(size) : size.area(), fill));
    View::operator=(View::packed(mPixels.data(), size));
    return Status::kOk;
  }

  void reset() { *this = {}; }

  View view() const { return *this; }

 private:
  Buffer<T> mPixels;
};

template <typename T>
using PlaneBuffer = OwningView<Plane<T>, T>;
using Nv21Buffer = OwningView<Nv21, uint8_t>;

}  // namespace arx
