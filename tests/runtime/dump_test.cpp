/*
 * Checks the debug dumps by reading back the files they leave under a temporary device root. A
 * test sets the level, which also chooses the dump directory, makes its requests and compares the
 * files byte by byte or in part. Texts can be read at once, but images and raw memory go through a
 * writer thread, so dump_deinit has to return before their files are complete. The level and the
 * writer are shared by the whole process, which the last tests use to set several instances
 * against each other.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <thread>

#include "runtime/dump/image_dumps.h"
#include "runtime/dump/text_dumps.h"
#include "runtime/strip_threads.h"
#include "support/environment.h"
#include "support/planes.h"
#include "support/status.h"

namespace arx::test {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

class Dump : public testing::Test {
 protected:
  // Pending output is finished first, while the root still exists, and the level then goes back to
  // 0 for the next test.
  ~Dump() override {
    dump_deinit();
    begin("0");
  }

  // The property is set only during the call, so the level is read there and kept until the next
  // one.
  static void begin(const char* level) {
    const ScopedProperty debug("persist.vexa.debug", level);
    EXPECT_TRUE(dump_init_directory("/sdcard/Vexa", OperationMode::kZoom));
  }

  static std::string file(std::string_view name) { return readFile(dump_get_file_path(name)); }

  ScopedDeviceRoot root;
};

TEST_F(Dump, TheLevelDecidesWhatIsWritten) {
  begin("9");
  // Levels above 6 are cut to 6.
  EXPECT_EQ(dump_get_debug_level(), 6);
  const std::filesystem::path directory = dump_get_directory();
  EXPECT_EQ(directory.parent_path(), root.path("/sdcard/Vexa"));
  EXPECT_EQ(directory.filename().string().size(), "TARNIK_20161212_093512"s.size());
  EXPECT_TRUE(directory.filename().string().starts_with("TARNIK_2"));

  begin("2");
  // The first argument is the least level at which a dump is written. A request above the current
  // level succeeds without doing anything, whereas an empty plane at an active level is an error.
  EXPECT_TRUE(dump_out_info(3, {4, 3}));
  EXPECT_TRUE(dump_luma(3, flatPlane({4, 3}, 0), "luma"));
  EXPECT_FALSE(dump_luma(2, {}, "luma"));
  dump_deinit();
  // Choosing a directory does not create it; that is left to the first file written.
  EXPECT_FALSE(std::filesystem::exists(root.path("/sdcard")));
}

TEST_F(Dump, TextsHaveTheirFormats) {
  begin("4");
  dump_sr_crop_info(2, {1, 2, 3, 4});
  dump_sr_info(2, {640, 480}, 2.5f, 100);
  EXPECT_EQ(file("srInfo.txt"),
            "cropInfo = {1, 2, 3, 4}\nwidth = 640 height = 480 zoomratio = 2.500000 iso = 100\n");

  dump_corners(4, 7, {.count = 2, .points = {{{1.5f, 2}, kLostPoint}}});
  EXPECT_EQ(file("artifacts/007_corners.txt"), "1.5000  2.0000\n-1.0000  -1.0000\n");
  dump_affine_matrix(3, 1, {.tx = -40});
  dump_perspective_matrix(3, 1, {.tx = -40, .g = 9});
  EXPECT_EQ(file("artifacts/001_affine.txt"), " 4096      0    -40\n    0   4096      0\n");
  // Only the first two rows are written, so the g of the third leaves no trace.
  EXPECT_EQ(file("artifacts/001_perspective.txt"), file("artifacts/001_affine.txt"));
  dump_frame_error(4, std::array{true, false}, std::array{0.25, 1e6}, 0);
  EXPECT_EQ(file("artifacts/frame_error.txt"), "0\n1\t0.250000\n0\t1000000.000000\n");
  dump_face_info(2, std::array{lls::Rect{-5, -6, 7, 8}});
  EXPECT_EQ(file("srFaces.txt"), "num_faces = 1\n-5 -6 7 8\n");
  dump_lls_info(2, {.brightnessvalue_den = 2, .brightnessvalue_num = -3}, {},
                {.mode = OperationMode{7}, .full = {}});
  EXPECT_NE(file("LLSInfo.txt").find("brightnessvalue_num: -3\nbrightnessvalue_den: 2\n"), std::string::npos);
  EXPECT_NE(file("LLSInfo.txt").find("operation_mode: Error\n"), std::string::npos);

  arx_vexa_buffer_t frame, fused, output;
  frame.width = 2200;
  frame.setCrop({100, 0, 2000, 0});
  fused.width = 3000;
  output.width = 4000;
  // The crop offset of 100 is given in pixels of the fused image: 100 * 3000 / 2000 = 150.
  dump_filelist(4, {1, frame, fused, output, 0, "affine"});
  EXPECT_EQ(file("filelist.txt"),
            "    1\n  2200\n     0\n     0\n     0\n  2200\n     0\n   150\n     0\n  4000\n     0\n     0\n "
            "    0\n"
            "    21\n    24\n 0\n 0\n 0\n 0\n 0\n 0\n 0\n 1\n 0\n"
            "./000.yuv\n./metadata/000_metadata.txt\n./000_denoised.yuv\n./artifacts/000_affine.txt\n");
}

TEST_F(Dump, ImagesOfOddSizeGetBitmaps) {
  begin("5");
  const Nv21Buffer image = flatImage({3, 3}, 0, 255, 128);
  image.luma.at(0, 2) = 255;
  dump_nv21(1, image, "colour");
  dump_luma(1, image.luma.window({0, 1, 2, 2}), "artifacts/grey");
  dump_memory(1, std::as_bytes(std::span("ab", 2)), "raw.dat");
  dump_deinit();

  // Nine luma bytes are followed by one chroma row, cut to the width of 3 in the middle of its
  // second pair.
  EXPECT_EQ(file("colour_3x3.yuv"), "\0\0\0\0\0\0\xff\0\0\xff\x80\xff"s);
  const std::string colour = file("colour_3x3.yuv.bmp");
  // Rows of 9 bytes are padded to 12. They are stored from the bottom up, so the bright pixel of
  // row 2 comes first, in the order blue, green, red; its red would be 255 + 178 and is held at
  // 255.
  ASSERT_EQ(colour.size(), 54u + 3 * 12);
  EXPECT_EQ(colour.substr(0, 30), "BM\x5a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\3\0\0\0\3\0\0\0\1\0\x18\0"s);
  EXPECT_EQ(colour.substr(54, 12), "\xff\xa4\xff\0\0\xb2\0\0\xb2\0\0\0"s);

  const std::string grey = file("artifacts/grey_2x2.yuv.bmp");
  // The header of 54 bytes and 256 palette entries of 4 make 1078, and both rows are padded to 4
  // bytes. The last palette entry starts at 1074.
  ASSERT_EQ(grey.size(), 1078u + 2 * 4);
  EXPECT_EQ(grey.substr(1074), "\xff\xff\xff\xff\xff\0\0\0\0\0\0\0"s);
  EXPECT_EQ(file("raw.dat"), "ab");
  EXPECT_EQ(file("raw.dat.bmp"), "");
}

TEST_F(Dump, NothingIsLostWhileOtherInstancesAreReleasedOrAWriterDoesNotStart) {
  begin("1");
  constexpr int kInstances = 4, kDumps = 10;
  const auto nameOf = [](int instance, int dump) { return formatText("%d/%d.dat", instance, dump); };
  const ScopedFailure firstWriter(Resource::kThread, kInstances + 1);
  EXPECT_OK(vkt_create_threads_and_wait(kInstances, [&](vexa_pthread_arg_t instance) {
    for (int dump = 0; dump < kDumps; ++dump) {
      const std::string name = nameOf(instance.index, dump);
      // The name ends with this turn of the loop, perhaps before the writer gets to it, so a
      // request must not refer to the bytes after it returns.
      dump_memory(1, std::as_bytes(std::span(name)), name);
      // Instance 1, for one, releases after dumps 1, 5 and 9, while the others are still adding
      // theirs.
      if (dump % kInstances == instance.index) dump_deinit();
    }
    dump_deinit();
    for (int dump = 0; dump < kDumps; ++dump)
      EXPECT_EQ(file(nameOf(instance.index, dump)), nameOf(instance.index, dump));
  }));
}

// The writer is held up in opening a pipe, which only a reader lets it finish, while another instance is
// released; a request of this one must still return at once.
TEST_F(Dump, ARequestNeverWaitsForFileOutput) {
  begin("1");
  const std::filesystem::path pipe = dump_get_file_path("pipe.dat");
  std::filesystem::create_directories(pipe.parent_path());
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  dump_memory(1, std::as_bytes(std::span("held", 4)), "pipe.dat");
  auto release = std::async(std::launch::async, [] { dump_deinit(); });
  std::this_thread::sleep_for(200ms);  // for the release to reach its wait

  auto request = std::async(std::launch::async,
                            [] { return dump_memory(1, std::as_bytes(std::span("next", 4)), "next.dat"); });
  const bool returned = request.wait_for(5s) == std::future_status::ready;
  // This must not end the test early: the futures wait for their threads when destroyed, and those
  // go on only once the pipe below is read.
  EXPECT_TRUE(returned);
  EXPECT_EQ(release.wait_for(0s), std::future_status::timeout);
  EXPECT_EQ(readFile(pipe), "held");  // lets the writer go on
  release.get();
  EXPECT_TRUE(request.get());
  dump_deinit();
  EXPECT_EQ(file("next.dat"), "next");
}

TEST_F(Dump, AFileThatCannotBeOpenedIsReported) {
  // A plain file stands where the directory should go. Choosing the directory still succeeds, and
  // the first write reports the failure.
  root.write("/sdcard", "a file in the way");
  begin("1");
  const LogCapture log;
  EXPECT_FALSE(dump_out_info(1, {4, 3}));
  EXPECT_TRUE(log.contains("Failed to open " + dump_get_file_path("srOut.txt")));
}

}  // namespace
}  // namespace arx::test
