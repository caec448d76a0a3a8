/*
 * Builds the engine for a board: Vexa_v2 from board 6 on, the base ARXVexaZoom for lower numbers.
 */
#include "engine/factory.h"

#include "engine/v2/vexa_v2.h"

namespace arx {

constexpr int kLowestV2Board = 6;

std::unique_ptr<ARXVexaZoom> createEngine(int targetBoard, ARXVexaZoom::DoneCallback doneCb, void* user) {
  if (targetBoard >= kLowestV2Board) return std::make_unique<Vexa_v2>(doneCb, user);
  return std::make_unique<ARXVexaZoom>(doneCb, user);
}

}  // namespace arx
