// A disk that fills up at every point of writing a PNG: inside the
// signature, the header, the image data and the end chunk. Each save fails
// with the write-failure text, keeps the earlier file, leaves no temporary
// file and (seen by the leak checker of sanitized builds) no zlib stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/failure.h"
#include "base/file_errors.h"
#include "imaging/tpng_object.h"
#include "tests/support/disk_options.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

TEST(HostileEncode, FullDiskAtEveryStageKeepsTheEarlierFile) {
  testing::TempDir dir;
  const std::string path = dir.File("dance.png");
  TPNGObject blank;
  blank.MakeBlank(6, 8, 64, 64);
  blank.SavePngFile(path);
  const std::vector<std::uint8_t> earlier = testing::ReadBytes(path);

  TPNGObject diagonal;
  diagonal.MakeBlank(6, 8, 64, 64);
  for (std::int32_t y = 0; y < 64; ++y) diagonal.AlphaRow(y)[y] = 255;
  testing::TempDir elsewhere;
  diagonal.SavePngFile(elsewhere.File("size.png"));
  const std::size_t size = testing::ReadBytes(elsewhere.File("size.png")).size();
  ASSERT_GT(size, 60u);

  // 0 and 5: in the signature; 8 and 20: in IHDR; 33 and 40: in the image
  // data; the size less 1: inside IEND.
  for (std::size_t room_at_start : {std::size_t{0}, std::size_t{5}, std::size_t{8}, std::size_t{20},
                                    std::size_t{33}, std::size_t{40}, size - 1}) {
    SCOPED_TRACE(room_at_start);
    std::string text = "(no failure)";
    try {
      std::size_t room = room_at_start;
      diagonal.SavePngFile(path, testing::DiskWithRoom(room));
    } catch (const Failure& failure) {
      text = failure.Text();
    }
    EXPECT_EQ(text, kWriteFailureText);
    EXPECT_EQ(testing::ReadBytes(path), earlier);
    EXPECT_EQ(testing::ListFolder(dir.path()), std::vector<std::string>{"dance.png"});
  }
}

}  // namespace
}  // namespace velmora
