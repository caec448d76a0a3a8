/*
 * Groups touching pixels of one nonzero value into blobs, then numbers and boxes them. label_image
 * gives out provisional labels in one scan and records in mLabels, by parent links, which of them
 * belong together. numberBlobs replaces each label by its root's number, and getBlobRects reads
 * those numbers and mBlobCount, so the three run in this order, with numberBlobs once per
 * labelling.
 */
#include "noise/skin/connected_components.h"

#include <algorithm>

namespace arx {

ConnectedComponents::Label ConnectedComponents::newLabel() {
  const auto label = static_cast<Label>(mLabels.size());
  mLabels.push_back({label, kBackground});
  return label;
}

ConnectedComponents::Label ConnectedComponents::root(Label label) {
  // Halves the path on the way, which keeps later searches short.
  while (mLabels[label].parent != label) {
    label = mLabels[label].parent = mLabels[mLabels[label].parent].parent;
  }
  return label;
}

void ConnectedComponents::merge(Label from, Label into) {
  const Label fromRoot = root(from);
  // Links the root, not the label itself, so that all labels joined to it earlier come along. With
  // one shared root this changes nothing.
  mLabels[fromRoot].parent = root(into);
}

void ConnectedComponents::label_image(ConstPlane<uint8_t> image, Plane<Label> labels, bool eight) {
  mLabels.clear();
  mBlobCount = 0;
  newLabel();  // kBackground

  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t value = image.at(x, y);
      Label label = kBackground;
      const auto join = [&](int neighbourX, int neighbourY) {
        if (neighbourX < 0 || neighbourY < 0 || image.at(neighbourX, neighbourY) != value) return;
        if (label == kBackground) {
          label = labels.at(neighbourX, neighbourY);
        } else {
          merge(label, labels.at(neighbourX, neighbourY));
        }
      };
      if (value != 0) {
        join(x - 1, y);
        if (eight) join(x - 1, y - 1);
        join(x, y - 1);
        if (label == kBackground) label = newLabel();
      }
      labels.at(x, y) = label;

      // The left and the upper neighbour touch along the rising diagonal.
      if (eight && x > 0 && y > 0 && image.at(x - 1, y) == image.at(x, y - 1)) {
        // This runs at background pixels too, since the two neighbours touch each other directly.
        // If both are background, label 0 merges with itself.
        merge(labels.at(x - 1, y), labels.at(x, y - 1));
      }
    }
  }
}

void ConnectedComponents::numberBlobs(Plane<Label> labels) {
  mBlobCount = 0;
  // Label 0 is a root and comes first, so the background gets number 0 and is counted: a single
  // blob makes mBlobCount 2.
  for (Label label = 0; label < std::ssize(mLabels); ++label) {
    if (mLabels[label].parent == label) mLabels[label].number = mBlobCount++;
  }
  for (int y = 0; y < labels.height; ++y) {
    for (int x = 0; x < labels.width; ++x) labels.at(x, y) = mLabels[root(labels.at(x, y))].number;
  }
}

std::vector<ccRect> ConnectedComponents::getBlobRects(ConstPlane<Label> numbers) const {
  std::vector<ccRect> rects(mBlobCount, ccRect{numbers.width, numbers.height, 0, 0});
  for (int y = 0; y < numbers.height; ++y) {
    for (int x = 0; x < numbers.width; ++x) {
      if (numbers.at(x, y) == kBackground) continue;
      ccRect& rect = rects[numbers.at(x, y)];
      if (rect.empty()) rect = {x, y, 1, 1};
      // Rows are scanned downward, so a blob's first pixel has set its top for good. Pixels (5, 2)
      // and then (3, 3) give left 3, top 2, width 3 and height 2.
      const int left = std::min(rect.left, x);
      rect = {left, rect.top, std::max(rect.right(), x + 1) - left, y + 1 - rect.top};
    }
  }
  return rects;
}

}  // namespace arx
