// Chooses the engine for a target board.
#pragma once

#include <memory>

#include "engine/vexa_zoom.h"

namespace arx {

std::unique_ptr<ARXVexaZoom> createEngine(int targetBoard, ARXVexaZoom::DoneCallback doneCb, void* user);

}  // namespace arx
