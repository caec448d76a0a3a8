#include "engine/factory.h"

namespace arx {

std::unique_ptr<ARXVexaZoom> createEngine(int /*targetBoard*/, ARXVexaZoom::DoneCallback doneCb, void* user) {
  return std::make_unique<ARXVexaZoom>(doneCb, user);
}

}  // namespace arx
