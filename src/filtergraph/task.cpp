#include "filtergraph/task.h"

#include <memory>
#include <utility>

#include "filtergraph/graph.h"

namespace arx::FilterGraph {

Task::Task(Graph& owner, Rect area, Tile tileParts)
    : graph(owner), tile(area), inputs(owner.inputs), outputs(owner.outputs), parts(std::move(tileParts)) {}

void Task::arm() {
  if (std::exchange(mArmed, true)) return;
  for (const auto& [tag, link] : outputs) link->addWriter();
  for (const auto& [tag, link] : inputs) link->addReader();
}

Status Task::operator()(LineMemAllocator& memory) {
  if (!mArmed) return Status::kInvalid;
  const Status status = withoutExceptions([&] { return run(memory); });
  if (!graph.keepTasks) parts = {};
  memory.reset();
  release(status);
  return status;
}

Status Task::waitForInputs() {
  if (!mArmed) return Status::kInvalid;
  for (const auto& [tag, link] : inputs) RETURN_IF_FAILED(link->waitForReady());
  return Status::kOk;
}

Status Task::run(LineMemAllocator& memory) {
  RETURN_IF_FAILED(waitForInputs());
  return parts.run(memory);
}

void Task::release(Status result) {
  if (!std::exchange(mArmed, false)) return;
  for (const auto& [tag, link] : outputs) link->removeWriter(result);
  for (const auto& [tag, link] : inputs) {
    if (link->removeReader()) std::default_delete<ILink>()(link);
  }
}

}  // namespace arx::FilterGraph
