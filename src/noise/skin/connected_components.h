// Groups touching pixels of equal value into blobs, by union and find.
#pragma once

#include <cstdint>
#include <vector>

#include "image/plane.h"

namespace arx {

// The bounds of a blob, in pixels of the labelled image.
using ccRect = Rect;

// Call the three steps in their order. The lists are standard containers: see withoutExceptions.
class ConnectedComponents {
 public:
  using Label = int32_t;
  static constexpr Label kBackground = 0;  // the label and the blob number of every pixel of value 0

  // Gives each pixel a label; one blob may still have several. With `eight`, corners connect too.
  void label_image(ConstPlane<uint8_t> image, Plane<Label> labels, bool eight);

  // Replaces the labels by blob numbers, which have no gaps.
  void numberBlobs(Plane<Label> labels);

  // One rectangle per blob number. The background's is empty.
  std::vector<ccRect> getBlobRects(ConstPlane<Label> numbers) const;

 private:
  // What is known of the label that is its index.
  struct Similarity {
    Label parent;  // a label of the same blob; a root is its own parent
    Label number;  // of a root's blob
  };

  Label newLabel();
  Label root(Label label);
  void merge(Label from, Label into);

  std::vector<Similarity> mLabels;
  int mBlobCount = 0;
};

}  // namespace arx
