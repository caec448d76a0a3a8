/*
 * Keeps a task's counts in its links in step with its life. The constructor counts it for as long
 * as it exists; arm(), then markQueued(), add the counts of a pending run. Running or cancelling
 * ends in release(), which passes the result to the outputs and takes those counts back.
 */
#include "filtergraph/task.h"

#include <initializer_list>
#include <memory>
#include <utility>

#include "filtergraph/graph.h"

namespace arx::FilterGraph {

Task::Task(Graph& owner, Rect area, Tile tileParts)
    : graph(owner), tile(area), inputs(owner.inputs), outputs(owner.outputs), parts(std::move(tileParts)) {
  // Room for every link before the first is counted, so that nothing can throw with a count taken.
  mCounted.reserve(inputs.size() + outputs.size());
  for (const LinkMap* map : {&inputs, &outputs}) {
    for (const auto& [tag, link] : *map) {
      if (link->addTask()) mCounted.push_back(link);
    }
  }
}

// A link that its owner has handed over goes with the last task that lists it.
Task::~Task() {
  // Comes before the loop, which may delete the links that release() still uses.
  cancel();
  for (ILink* link : mCounted) {
    if (link->removeTask()) std::default_delete<ILink>()(link);
  }
}

void Task::uncount() {
  for (ILink* link : std::exchange(mCounted, {})) static_cast<void>(link->removeTask());
}

Status Task::arm() {
  if (mArmed) return Status::kOk;
  for (auto output = outputs.begin(); output != outputs.end(); ++output) {
    if (!failed(output->second->addTaskWriter())) continue;
    // Only the outputs before the refusing one were counted, and no input was yet.
    for (auto armed = outputs.begin(); armed != output; ++armed) {
      armed->second->removeTaskWriter(Status::kOk, false);
    }
    return Status::kInvalid;
  }
  for (const auto& [tag, link] : inputs) link->addReader();
  mArmed = true;
  return Status::kOk;
}

Status Task::markQueued() {
  if (!mArmed || mQueued) return Status::kOk;
  // Inputs go first because they can refuse. A refused task stays armed, so it must still be
  // cancelled or withdrawn.
  for (auto input = inputs.begin(); input != inputs.end(); ++input) {
    if (input->second->queueReader()) continue;
    for (auto queued = inputs.begin(); queued != input; ++queued) queued->second->unqueueReader();
    return Status::kInvalid;
  }
  for (const auto& [tag, link] : outputs) link->queueWriter();
  mQueued = true;
  return Status::kOk;
}

Status Task::operator()(LineMemAllocator& memory) {
  if (!mArmed) return Status::kInvalid;
  const Status status = withoutExceptions([&] { return run(memory); });
  // The parts and line memory are given up before the links learn that the task is done.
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
  // A second release does nothing, so the destructor's cancel() cannot mark a finished run as
  // failed.
  if (!std::exchange(mArmed, false)) return;
  const bool queued = std::exchange(mQueued, false);
  for (const auto& [tag, link] : outputs) link->removeTaskWriter(result, queued);
  for (const auto& [tag, link] : inputs) link->removeReader(queued);
}

}  // namespace arx::FilterGraph
