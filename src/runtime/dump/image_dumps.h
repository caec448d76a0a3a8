// Dumps of pixels. A request copies its data and returns; one writer thread writes the files in order, so
// that dumping does not distort the timing of a burst. See directory.h for the level and the result.
//
//   dump_luma(3, weights, formatText("artifacts/weight_%03d", index));
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "image/plane.h"
#include "runtime/dump/directory.h"

namespace arx {

// Both add "_<width>x<height>.yuv" to the name, and from debug level 5 write a bitmap beside the file.
bool dump_nv21(int level, ConstNv21 image, std::string_view name);
bool dump_luma(int level, ConstPlane<uint8_t> luma, std::string_view name);

// Raw bytes, under the name as it stands.
bool dump_memory(int level, std::span<const std::byte> bytes, std::string_view name);

// Returns when everything requested so far is written and the writer has ended. Another instance may go on
// dumping meanwhile, without waiting: the writer then writes its dumps too before it ends, or its next
// request starts a new writer.
void dump_deinit();

}  // namespace arx
