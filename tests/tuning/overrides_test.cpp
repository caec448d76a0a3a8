/*
 * Checks how text files on the device replace fields of a tuning row, and how the resulting
 * settings are dumped. The fixture redirects the device's paths to a scratch root and writes files
 * there; the update functions then read them into a copy of a built-in row. Tests compare that
 * row, the summary file or the dump with expected values. Between them they pin down the line
 * format, the choice of line by ISO, and what happens to missing or malformed input.
 */
#include <gtest/gtest.h>

#include "expected_texts.h"
#include "runtime/dump/directory.h"
#include "support/environment.h"
#include "tuning/override_files.h"
#include "tuning/sets.h"
#include "tuning/settings_dump.h"

namespace arx::test {
namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

std::string counting(int first, int last) {
  std::string text;
  // The space before each number lets the text follow a leading ISO value directly, as in "0" +
  // counting(1, 3).
  for (int value = first; value <= last; ++value) text.append(" ").append(std::to_string(value));
  return text + "\n";
}

class Overrides : public testing::Test {
 protected:
  void write(const std::string& name, const std::string& contents) const {
    root.write("/data/vexa/1x/" + name, contents);
  }

  // Every value of every file differs from its neighbours, so a field out of order shows.
  arx_vexa_tuning_t countingRow() const {
    write("fd_est_settings.txt", "0 1 2.5 3.5");
    write("haar_settings.txt", "0 1 2 3 4 S");
    write("swt_filter_settings.txt", "0 1 0 3 4 5 6 7 010 0x9" + counting(10, 26));
    write("swt_filter_post_settings.txt", "0" + counting(1, 13));
    write("cnf_settings.txt", "0 1 258 3 4 5");
    write("pre_proc_cnf_settings.txt", "0 0 2 3 4 5 0");
    write("lnf_settings.txt", "0" + counting(1, 6));
    // Tabs, repeated spaces and a carriage return must separate values just as single spaces do.
    write("sharpness_settings.txt", "0\t1  2 3 4\r\n");
    // This file has no ISO column: its groups go by the order of the lines, and the comment
    // between them must not count as one.
    write("sharpness_coefs.txt",
          counting(1, 5) + "# post\n" + counting(6, 10) + counting(11, 13) + counting(14, 18));
    write("sharpness_huescale.txt", "0 -0.5 0.25");
    write("multiscale_sharpness_settings.txt", "0" + counting(1, 26));
    write("smart_fusion_settings.txt", "0 1 2");
    write("enf_postproc_y_settings.txt", "0" + counting(1, 66));
    // Starts at 101, so that swapping the pre and post files would show.
    write("enf_preproc_y_settings.txt", "0" + counting(101, 166));
    write("enf_postproc_uv_settings.txt", "0" + counting(1, 66));
    write("dither_settings.txt", "0" + counting(1, 5));
    write("skinmedian_settings.txt", "0" + counting(1, 4));
    write("blend_settings.txt", "0 1 2 3 4 5 6 7 8 9 010 11 12.5 13.5 14.5");
    arx_vexa_tuning_t row = builtIn;
    update_tunings(row);
    return row;
  }

  // Declared before builtIn, so the redirected root is in place when the built-in row is fetched
  // and outlives it.
  ScopedDeviceRoot root;
  const arx_vexa_tuning_t builtIn = get_tuning_set(12).slots[0].row(4);
};

TEST_F(Overrides, EveryFileReachesItsFieldsAndTheSummary) {
  const arx_vexa_tuning_t row = countingRow();
  EXPECT_EQ(readFile("tunings.txt"), kCountingSummary);
  EXPECT_EQ(row.haar, (HaarParams{1, 2, 3, 4, 0}));
  // The first value after the ISO lands in the last field of the group, and the other five fill
  // its array.
  EXPECT_EQ(row.lnf, (LowLightNoiseParams{{2, 3, 4, 5, 6}, 1}));
  // The file was written, yet this group is expected to keep its built-in values.
  EXPECT_EQ(row.enf_postproc_uv, builtIn.enf_postproc_uv);
}

TEST_F(Overrides, WithoutUsableFilesOnlyTheLowPassKernelIsSet) {
  write("blend_settings.txt", "");
  write("cnf_settings.txt", "# 0 1 2 3 4 5\n");
  // The explicit length of 10 keeps the bytes after the zero, which would otherwise end the
  // string. A line of 5000 characters follows.
  write("haar_settings.txt", std::string("\n\xff\0 1 2 3\n", 10) + std::string(5000, 'z'));
  write("sharpness_huescale.txt", "0 nan 1");
  // Creates a folder under the settings file's own name, so the path exists but cannot be read as
  // a file.
  write("dither_settings.txt/is_a_folder", "");
  arx_vexa_tuning_t expected = builtIn;
  expected.lpf = {{1, 2, 1, 2, 4, 2, 1, 2, 1}, 3, 3};
  // The second directory name is too long to open, and must give the same row and summary as
  // unusable files.
  for (const std::string& directory : {std::string(DEFAULT_PATH), std::string(5000, 'd')}) {
    arx_vexa_tuning_t row = builtIn;
    update_tunings(row, directory);
    EXPECT_EQ(row, expected);
    EXPECT_NE(
        readFile("tunings.txt")
            .find("    preset coefs: presharpen[24, 128, 208, 128, 24] \n                  postsharpen["),
        std::string::npos);
  }
}

TEST_F(Overrides, ReadingStopsAfterTheFirstLineBelowTheRow) {
  std::string twenty;
  // Twenty lines of ISO 500, none below the row's 500. The expected {16, 17} shows that reading
  // ends after sixteen of them, with comments and blank lines not counted.
  for (int i = 1; i <= 20; ++i) twenty += "#\n\n500" + counting(i, i + 1);
  const struct {
    std::string file;
    int iso;
    SmartFusionParams expected;
  } cases[] = {
      {"100 1 2\n200 3 4\n400 5 6\n", 200, {1, 2}},
      {"100 1 2\n200 3 4\n400 5 6\n", 100, {5, 6}},
      {"400 5 6\n200 3 4\n100 1 2\n", 300, {3, 4}},
      {twenty, 500, {16, 17}},
      {"100 1", 50, {1, -1}},
      {"100 1 2\n100 3 x 4\n", 50, {3, 2}},
      {"100 x 2", 50, {-1, -1}},
  };
  for (const auto& c : cases) {
    write("smart_fusion_settings.txt", c.file);
    SmartFusionParams group{-1, -1};
    update_smart_fusion(group, {.iso = c.iso});
    EXPECT_EQ(group, c.expected) << c.file;
  }
}

TEST_F(Overrides, TheLastLetterChoosesTheHaarRule) {
  // An empty file leaves the 7. A full line without a letter gives 1, an "s" gives 0 even when
  // attached to the number, and a later line that is too short does not undo it.
  const std::pair<const char*, int> cases[] = {{"", 7},
                                               {"9 1 2 3 4 \n", 1},
                                               {"9 1 2 3 4s", 0},
                                               {"9 1 2 3 4 s\n9 1 2\n", 0},
                                               {"9 1 2 3 4 s\n9 1 2 3 4 h", 1}};
  for (const auto& [file, mode] : cases) {
    write("haar_settings.txt", file);
    HaarParams group{.mode = 7};
    update_haar(group, {});
    EXPECT_EQ(group.mode, mode) << file;
  }
}

TEST_F(Overrides, FilesWithoutAnIsoChangeWhatTheyReach) {
  arx_vexa_dgain_params_t dgain = get_dgain_params(12);
  update_dgain(dgain);
  EXPECT_EQ(dgain, get_dgain_params(12));
  write("dgain_settings.txt", "# gains\n-1.5 -2.5 3 4 5\n9 9 9 9 9 9\n");
  update_dgain(dgain);
  // The first data line alone counts, so the nines are ignored. Its five values start at the first
  // field, and the sixth field, missing from the line, stays 128.
  EXPECT_EQ(dgain, (arx_vexa_dgain_params_t{-1.5f, -2.5f, 3, 4, 5, 128}));

  // Two lines reach the two sets of sharpening taps; the groups that would follow keep their
  // built-in values.
  write("sharpness_coefs.txt", counting(1, 5) + counting(6, 10));
  arx_vexa_tuning_t row = builtIn, expected = builtIn;
  expected.presharpen.coefs = {1, 2, 3, 4, 5};
  expected.postsharpen.coefs = {6, 7, 8, 9, 10};
  update_sharpness(row, {});
  EXPECT_EQ(row, expected);
}

TEST_F(Overrides, TheSettingsDumpShowsTheRow) {
  const arx_vexa_tuning_t row = countingRow();
  // A plain file where the dump needs a directory makes the last case fail: nothing is printed,
  // the result is false and one message is logged.
  root.write("/sdcard/Blocked", "a file in the way");
  const struct {
    const char* level;
    const char* base;
    bool written;
    std::string output, file;
  } cases[] = {{"2", "/sdcard/Vexa", true, kCountingDump, ""},
               {"3", "/sdcard/Vexa", true, kCountingDump, kCountingDump},
               {"3", "/sdcard/Blocked", false, "", ""}};
  for (const auto& c : cases) {
    // The property must be set before the directory is prepared, and the log capture starts
    // afterwards so that it counts the dump's own messages. Level 2 prints the settings, and level
    // 3 also writes them to the file.
    const ScopedProperty debug("persist.vexa.debug", c.level);
    dump_init_directory(c.base, OperationMode::kZoom);
    const LogCapture log;
    CaptureStdout();
    const bool written = dump_tuning_settings(3, {-1.5f, -2.5f, 3, 4, 5, 6}, 200, 2.5f, row);
    // Fetching the text also ends the capture, so it has to come before the other expectations.
    EXPECT_EQ(GetCapturedStdout(), c.output);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(readFile(dump_get_file_path("artifacts/tuning_settings.txt")), c.file);
    EXPECT_EQ(log.messages().size(), c.written ? 0u : 1u);
  }
}

}  // namespace
}  // namespace arx::test
