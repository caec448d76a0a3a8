#include "runtime/dump/image_dumps.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <optional>

#include "image/buffer.h"
#include "platform/log.h"
#include "runtime/dump/bitmap.h"
#include "runtime/mutex.h"
#include "runtime/system_thread.h"

namespace arx {
namespace {

constexpr int kBitmapLevel = 5;
constexpr int kPollMicroseconds = 10'000;

enum class MEM_TYPE { kRaw, kNv21, kLuma };

struct dump_memory_info_t {
  std::string path;
  Buffer<uint8_t> data;
  MEM_TYPE type = MEM_TYPE::kRaw;
  Size size;  // of an image
};

void writeDump(const dump_memory_info_t& dump) {
  dump_write_file(dump.path, "wb", {reinterpret_cast<const char*>(dump.data.data()), dump.data.size()});
  if (!dump_is_wanted(kBitmapLevel) || dump.size.empty()) return;
  ConstNv21 image = ConstNv21::packed(dump.data.data(), dump.size);
  if (dump.type == MEM_TYPE::kLuma) image.chroma = {};
  dump_yuv_as_rgb_bmp(dump.path + ".bmp", image);
}

class DumpWriter {
 public:
  ~DumpWriter() { finish(); }

  void enqueue(dump_memory_info_t dump) {
    const Mutex::Autolock threadLock(mThreadMutex);
    {
      const Mutex::Autolock lock(mQueueMutex);
      mQueue.push_back(std::move(dump));
    }
    if (mThread.joinable()) return;
    mStopRequested = false;
    if (failed(mThread.start([this] { dump_memory_loop(); }))) writeQueued();
  }

  void finish() {
    const Mutex::Autolock threadLock(mThreadMutex);
    mStopRequested = true;
    static_cast<void>(mThread.join());
  }

  int queued() {
    const Mutex::Autolock lock(mQueueMutex);
    return static_cast<int>(mQueue.size());
  }

 private:
  std::optional<dump_memory_info_t> takeNext() {
    const Mutex::Autolock lock(mQueueMutex);
    if (mQueue.empty()) return std::nullopt;
    dump_memory_info_t dump = std::move(mQueue.front());
    mQueue.pop_front();
    return dump;
  }

  void writeQueued() {
    while (const auto dump = takeNext()) writeDump(*dump);
  }

  void dump_memory_loop() {
    while (true) {
      const bool isLastPass = mStopRequested;  // read first: what was queued before the request is then seen
      writeQueued();
      if (isLastPass) return;
      usleep(kPollMicroseconds);
    }
  }

  Mutex mQueueMutex;
  std::deque<dump_memory_info_t> mQueue;
  std::atomic<bool> mStopRequested = false;

  Mutex mThreadMutex;  // keeps a request from slipping in between the writer's last pass and its join
  SystemThread mThread;
};

// Made on first use, so that on unloading it stops before the directory's state goes.
DumpWriter& writer() {
  static DumpWriter instance;
  return instance;
}

// Queues `bytes` bytes that `copyTo(destination)` supplies.
template <typename Copy>
bool request(std::string_view name, MEM_TYPE type, Size size, size_t bytes, Copy copyTo) {
  dump_memory_info_t dump{dump_get_file_path(name), {}, type, size};
  if (type != MEM_TYPE::kRaw) dump.path += formatText("_%dx%d.yuv", size.width, size.height);
  if (failed(dump.data.allocate(bytes))) return false;
  copyTo(dump.data.data());
  writer().enqueue(std::move(dump));
  return true;
}

}  // namespace

bool dump_nv21(int level, ConstNv21 image, std::string_view name) {
  if (!dump_is_wanted(level)) return true;
  const Size size = image.size();
  const auto copyTo = [=](uint8_t* copy) { copyImage(image, Nv21::packed(copy, size)); };
  return image.luma.data && request(name, MEM_TYPE::kNv21, size, Nv21::packedBytes(size), copyTo);
}

bool dump_luma(int level, ConstPlane<uint8_t> luma, std::string_view name) {
  if (!dump_is_wanted(level)) return true;
  const auto copyTo = [luma](uint8_t* copy) { copyPlane(luma, Plane<uint8_t>::packed(copy, luma.size())); };
  return luma.data && request(name, MEM_TYPE::kLuma, luma.size(), luma.size().area(), copyTo);
}

bool dump_memory(int level, std::span<const std::byte> bytes, std::string_view name) {
  if (!dump_is_wanted(level)) return true;
  const auto copyTo = [bytes](uint8_t* copy) { std::memcpy(copy, bytes.data(), bytes.size()); };
  return bytes.data() && request(name, MEM_TYPE::kRaw, {}, bytes.size(), copyTo);
}

void dump_deinit() {
  VEXA_LOG(kDebug, kTagDump, "dump_memory_queue.size() = %d", writer().queued());
  writer().finish();
  dump_forget_directories();
}

}  // namespace arx
