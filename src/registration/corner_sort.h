// Orders corner candidates by score, largest first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace arx {

template <typename T>
struct CornerCandidate {
  T x, y, score;
};

template <typename T>
void swapThreeElements(std::span<CornerCandidate<T>> records, size_t i, size_t j) {
  std::swap(records[i], records[j]);
}

// A quicksort of our own: the order of equal scores decides which corner is kept, so it must not be left to
// the standard library.
template <typename T>
void sortByScore(std::span<CornerCandidate<T>> records) {
  while (records.size() > 1) {
    swapThreeElements(records, 0, records.size() / 2);
    const T pivot = records[0].score;
    size_t i = 0, j = records.size();
    for (;;) {
      for (--j; records[j].score < pivot;) --j;
      for (++i; i < j && records[i].score > pivot;) ++i;
      if (i >= j) break;
      swapThreeElements(records, i, j);
    }
    swapThreeElements(records, 0, j);

    // Recursing into the smaller side keeps the depth logarithmic.
    auto smaller = records.first(j), larger = records.subspan(j + 1);
    if (smaller.size() > larger.size()) std::swap(smaller, larger);
    sortByScore(smaller);
    records = larger;
  }
}

inline void qSortFloat(std::span<CornerCandidate<float>> records) { sortByScore(records); }
inline void qSortInt(std::span<CornerCandidate<int32_t>> records) { sortByScore(records); }
inline void sortCornerListQuickSort(std::span<CornerCandidate<float>> records) { qSortFloat(records); }

}  // namespace arx
