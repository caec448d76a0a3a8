#include "runtime/dump/image_dumps.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <utility>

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

// The queue and the writer's state share one mutex, which nothing holds while it writes a file or waits for
// a thread that may still write one. So a request is one copy and one insertion, whoever is writing or
// finishing meanwhile.
class DumpWriter {
 public:
  ~DumpWriter() { finish(); }

  void enqueue(dump_memory_info_t dump) {
    const Mutex::Autolock lock(mMutex);
    mQueue.push_back(std::move(dump));
    ++mRequested;
    if (mWriterLive) return;
    // A writer that has ended is joined here at once: it touches nothing after it says so.
    static_cast<void>(mThread.join());
    mStopRequested = false;
    mWriterLive = true;
    if (!failed(mThread.start([this] { dump_memory_loop(true); }))) return;
    // Then this thread writes the queue itself, in order, as the writer would have.
    mMutex.unlock();
    dump_memory_loop(false);
    mMutex.lock();
  }

  // Returns when everything requested before the call is written, and the writer has ended unless another
  // instance's dumps keep it busy; it ends once they are written, and the next request starts a new one.
  void finish() {
    const Mutex::Autolock lock(mMutex);
    const uint64_t requested = mRequested;
    mStopRequested = true;
    mChanged.wait(mMutex, [&] { return mWritten >= requested && (!mWriterLive || !mQueue.empty()); });
    if (!mWriterLive) static_cast<void>(mThread.join());
  }

  int queued() {
    const Mutex::Autolock lock(mMutex);
    return static_cast<int>(mQueue.size());
  }

 private:
  // Writes the queue in order. A writer thread (`polls`) then waits for more until it is asked to stop.
  void dump_memory_loop(bool polls) {
    bool wrote = false;
    while (true) {
      std::optional<dump_memory_info_t> dump;
      {
        const Mutex::Autolock lock(mMutex);
        if (std::exchange(wrote, false)) ++mWritten;
        if (!mQueue.empty()) {
          dump = std::move(mQueue.front());
          mQueue.pop_front();
        } else if (mStopRequested || !polls) {
          mWriterLive = false;
        }
        mChanged.broadcast();
        if (!mWriterLive) return;
      }
      if (!dump) {
        usleep(kPollMicroseconds);
        continue;
      }
      writeDump(*dump);
      wrote = true;
    }
  }

  Mutex mMutex;  // guards the rest
  Condition mChanged;
  std::deque<dump_memory_info_t> mQueue;
  uint64_t mRequested = 0;
  uint64_t mWritten = 0;
  bool mStopRequested = false;
  bool mWriterLive = false;  // a thread is writing the queue, or will look at it again
  SystemThread mThread;      // the latest writer, until it is joined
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
