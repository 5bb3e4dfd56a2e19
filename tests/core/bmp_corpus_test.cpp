// The shared BMP corpus (bmpsuite: good, questionable and bad files with
// reference PNGs), read through LoadFromFile. Every file has a row below
// saying what it must give: the reference's pixels, or a failure that leaves
// the Picture unchanged. A file in the corpus without a row fails the test,
// so a new file needs a decision.

#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/bmp_reader.h"
#include "core/failure.h"
#include "core/picture.h"
#include "core/picture_loading.h"

namespace tessaline {
namespace {

namespace fs = std::filesystem;

constexpr char kReadError[] = "Stream read error";
constexpr char kNotValid[] = "Bitmap image is not valid";
constexpr char kTooLarge[] = "Out of system resources";

enum class Match {
  kAll,              // every pixel
  kOpaque,           // only where the reference is opaque: alpha is ignored here
  kSwappedRedGreen,  // the file's red and green are swapped (its colour profile undoes that)
};

struct CorpusCase {
  const char* file;       // under the corpus folder
  const char* reference;  // under ref/; nullptr: no pixel target
  int tolerance = 0;      // per channel, for channels wider than 8 bits
  Match match = Match::kAll;
  const char* failure = nullptr;  // the message, when the file must not load
};

// The file must load; with a reference, to the reference's pixels.
CorpusCase Ref(const char* file, const char* reference, int tolerance = 0,
               Match match = Match::kAll) {
  return {file, reference, tolerance, match, nullptr};
}
CorpusCase Loads(const char* file) { return {file, nullptr, 0, Match::kAll, nullptr}; }
CorpusCase Fails(const char* file, const char* message) {
  return {file, nullptr, 0, Match::kAll, message};
}

const CorpusCase kCases[] = {
    Ref("g/pal1.bmp", "pal1.png"),
    Ref("g/pal1bg.bmp", "pal1bg.png"),
    Ref("g/pal1wb.bmp", "pal1.png"),
    Ref("g/pal4.bmp", "pal4.png"),
    Ref("g/pal4gs.bmp", "pal4gs.png"),
    Ref("g/pal4rle.bmp", "pal4.png"),
    Ref("g/pal8-0.bmp", "pal8.png"),
    Ref("g/pal8.bmp", "pal8.png"),
    Ref("g/pal8gs.bmp", "pal8gs.png"),
    Ref("g/pal8nonsquare.bmp", "pal8nonsquare-e.png"),
    Ref("g/pal8os2.bmp", "pal8.png"),
    Ref("g/pal8rle.bmp", "pal8.png"),
    Ref("g/pal8topdown.bmp", "pal8.png"),
    Ref("g/pal8v4.bmp", "pal8.png"),
    Ref("g/pal8v5.bmp", "pal8.png"),
    Ref("g/pal8w124.bmp", "pal8w124.png"),
    Ref("g/pal8w125.bmp", "pal8w125.png"),
    Ref("g/pal8w126.bmp", "pal8w126.png"),
    Ref("g/rgb16-565.bmp", "rgb16-565.png"),
    Ref("g/rgb16-565pal.bmp", "rgb16-565.png"),
    Ref("g/rgb16.bmp", "rgb16.png"),
    Ref("g/rgb16bfdef.bmp", "rgb16.png"),
    Ref("g/rgb24.bmp", "rgb24.png"),
    Ref("g/rgb24pal.bmp", "rgb24.png"),
    Ref("g/rgb32.bmp", "rgb24.png"),
    Ref("g/rgb32bf.bmp", "rgb24.png"),
    Ref("g/rgb32bfdef.bmp", "rgb24.png"),

    Fails("q/pal1huffmsb.bmp", kNotValid),  // Huffman 1D is not read
    Ref("q/pal1p1.bmp", "pal1p1.png"),      // index 1 lies past the table: black
    Ref("q/pal2.bmp", "pal2.png"),
    Ref("q/pal2color.bmp", "pal2color.png"),
    // Skipped pixels take colour 0 of the table: the "-0" references.
    Ref("q/pal4rlecut.bmp", "pal4rlecut-0.png"),
    Ref("q/pal4rletrns.bmp", "pal4rletrns-0.png"),
    Ref("q/pal8offs.bmp", "pal8.png"),  // rows at the file header's offset
    Ref("q/pal8os2-hs.bmp", "pal8.png"),
    Ref("q/pal8os2-sz.bmp", "pal8.png"),
    Ref("q/pal8os2sp.bmp", "pal8.png"),  // the offset shortens the table
    Ref("q/pal8os2v2-16.bmp", "pal8.png"),
    Ref("q/pal8os2v2-40sz.bmp", "pal8.png"),
    Ref("q/pal8os2v2-sz.bmp", "pal8.png"),
    Ref("q/pal8os2v2.bmp", "pal8.png"),
    Ref("q/pal8oversizepal.bmp", "pal8.png"),
    Ref("q/pal8rlecut.bmp", "pal8rlecut-0.png"),
    Ref("q/pal8rletrns.bmp", "pal8rletrns-0.png"),
    Ref("q/rgb16-231.bmp", "rgb16-231.png"),
    Ref("q/rgb16-3103.bmp", "rgb16-3103.png"),
    Ref("q/rgb16faketrns.bmp", "rgb16.png"),
    Fails("q/rgb24jpeg.bmp", kNotValid),  // an embedded JPEG
    Ref("q/rgb24largepal.bmp", "rgb24.png"),
    Ref("q/rgb24lprof.bmp", "rgb24.png"),
    Fails("q/rgb24png.bmp", kNotValid),  // an embedded PNG
    Ref("q/rgb24prof.bmp", "rgb24.png"),
    Ref("q/rgb24prof2.bmp", "rgb24.png", 0, Match::kSwappedRedGreen),
    Fails("q/rgb24rle24.bmp", kNotValid),  // RLE24 is not read
    // Channels of 10 to 18 bits: the references round one step differently here and there.
    Ref("q/rgb32-111110.bmp", "rgb24.png", 1),
    Ref("q/rgb32-7187.bmp", "rgb32-7187.png", 1),
    Ref("q/rgb32-xbgr.bmp", "rgb24.png"),
    Ref("q/rgb32fakealpha.bmp", "rgb24.png"),
    Ref("q/rgb32h52.bmp", "rgb24.png"),
    Ref("q/rgba16-1924.bmp", "rgba16-1924.png", 0, Match::kOpaque),
    Ref("q/rgba16-4444.bmp", "rgba16-4444.png", 0, Match::kOpaque),
    Ref("q/rgba16-5551.bmp", "rgba16-5551.png", 0, Match::kOpaque),
    Ref("q/rgba32-1.bmp", "rgba32.png", 0, Match::kOpaque),
    Ref("q/rgba32-1010102.bmp", "rgba32-1010102.png", 0, Match::kOpaque),
    Ref("q/rgba32-2.bmp", "rgba32.png", 0, Match::kOpaque),
    Ref("q/rgba32-61754.bmp", "rgba32-61754.png", 1, Match::kOpaque),
    Ref("q/rgba32-81284.bmp", "rgba32-81284.png", 1, Match::kOpaque),
    Ref("q/rgba32abf.bmp", "rgba32.png", 0, Match::kOpaque),
    Ref("q/rgba32h56.bmp", "rgba32.png", 0, Match::kOpaque),
    Fails("q/rgba64.bmp", kNotValid),  // 64 bits per pixel

    Fails("b/badbitcount.bmp", kNotValid),
    // Fields the reader does not use (image size, density, file size) or can
    // step over (a header of 66 bytes) are damaged: the picture is intact.
    Ref("b/badbitssize.bmp", "pal1.png"),
    Ref("b/baddens1.bmp", "pal1.png"),
    Ref("b/baddens2.bmp", "pal1.png"),
    Ref("b/badfilesize.bmp", "pal1.png"),
    Ref("b/badheadersize.bmp", "pal1.png"),
    Fails("b/badpalettesize.bmp", kReadError),
    Fails("b/badplanes.bmp", kNotValid),
    // Runs and deltas past the right edge: clipped, never wrapped or written outside.
    Loads("b/badrle.bmp"),
    Loads("b/badrle4.bmp"),
    Loads("b/badrle4bis.bmp"),
    Loads("b/badrle4ter.bmp"),
    Loads("b/badrlebis.bmp"),
    Loads("b/badrleter.bmp"),
    Fails("b/badwidth.bmp", kNotValid),
    Loads("b/pal8badindex.bmp"),  // indices past the table give black
    Fails("b/reallybig.bmp", kTooLarge),
    Ref("b/rgb16-880.bmp", "rgb16-880.png"),  // the empty blue mask gives 0
    Fails("b/rletopdown.bmp", kNotValid),
    Fails("b/shortfile.bmp", kReadError),
};

// Test names and failure reports show the file.
void PrintTo(const CorpusCase& c, std::ostream* os) { *os << c.file; }

fs::path CorpusDir() { return fs::path(TESSALINE_SHARED_DIR) / "testdata" / "bmpsuite"; }

// Width and height (rows, never negative) from MANIFEST.tsv, when present.
std::map<std::string, std::pair<int, int>> ManifestSizes() {
  std::map<std::string, std::pair<int, int>> sizes;
  std::ifstream in(CorpusDir() / "MANIFEST.tsv");
  std::string line;
  std::getline(in, line);  // the column names
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream row(line);
    for (std::string field; std::getline(row, field, '\t');) fields.push_back(field);
    if (fields.size() < 4) continue;
    sizes[fields[0]] = {std::atoi(fields[2].c_str()), std::abs(std::atoi(fields[3].c_str()))};
  }
  return sizes;
}

struct Rgba {
  std::vector<unsigned char> pixels;
  unsigned width = 0;
  unsigned height = 0;
};

Rgba ReadPng(const fs::path& path) {
  unsigned char* data = nullptr;
  Rgba png;
  const unsigned error = lodepng_decode32_file(&data, &png.width, &png.height, path.string().c_str());
  if (error == 0) png.pixels.assign(data, data + std::size_t{png.width} * png.height * 4);
  std::free(data);
  EXPECT_EQ(error, 0u) << path << ": " << lodepng_error_text(error);
  return png;
}

class BmpCorpus : public testing::TestWithParam<CorpusCase> {
 protected:
  void SetUp() override {
    if (!fs::is_directory(CorpusDir())) GTEST_SKIP() << "no BMP corpus at " << CorpusDir();
  }
};

TEST_P(BmpCorpus, LoadsToItsReferenceOrFailsLeavingThePictureUnchanged) {
  const CorpusCase& c = GetParam();
  Picture picture;
  picture.SetWidth(3);
  picture.SetHeight(2);
  picture.SetPixel(1, 1, 0x123456);
  picture.SetBrushColor(0x0000FF);
  int notices = 0;
  picture.SetChangeListener([&](const PictureChange&) { ++notices; });

  try {
    LoadFromFile(picture, CorpusDir() / c.file);
  } catch (const Failure& f) {
    ASSERT_NE(c.failure, nullptr) << "should have loaded, failed with " << f.what();
    EXPECT_STREQ(f.what(), c.failure);
    EXPECT_EQ(picture.GetWidth(), 3);
    EXPECT_EQ(picture.GetHeight(), 2);
    EXPECT_EQ(picture.GetPixel(1, 1), 0x123456u);
    EXPECT_EQ(notices, 0);
    return;
  }
  ASSERT_EQ(c.failure, nullptr) << "loaded instead of failing with " << c.failure;
  EXPECT_EQ(picture.BrushColor(), 0x0000FFu);
  EXPECT_EQ(notices, 1);
  const auto sizes = ManifestSizes();
  if (const auto it = sizes.find(c.file); it != sizes.end()) {
    EXPECT_EQ(picture.GetWidth(), it->second.first);
    EXPECT_EQ(picture.GetHeight(), it->second.second);
  }
  if (c.reference == nullptr) return;

  const Rgba ref = ReadPng(CorpusDir() / "ref" / c.reference);
  ASSERT_EQ(picture.GetWidth(), static_cast<int>(ref.width));
  ASSERT_EQ(picture.GetHeight(), static_cast<int>(ref.height));
  int mismatches = 0;
  for (int y = 0; y < picture.GetHeight(); ++y) {
    for (int x = 0; x < picture.GetWidth(); ++x) {
      const unsigned char* r = &ref.pixels[(std::size_t{ref.width} * y + x) * 4];
      if (c.match == Match::kOpaque && r[3] != 255) continue;
      const ColorValue got = picture.GetPixel(x, y);
      int red = RedOf(got), green = GreenOf(got);
      if (c.match == Match::kSwappedRedGreen) std::swap(red, green);
      const bool close = std::abs(red - r[0]) <= c.tolerance &&
                         std::abs(green - r[1]) <= c.tolerance &&
                         std::abs(BlueOf(got) - r[2]) <= c.tolerance;
      if (!close && ++mismatches <= 3) {
        ADD_FAILURE() << "pixel " << x << "," << y << ": got " << std::hex << got
                      << ", reference rgb " << int{r[0]} << " " << int{r[1]} << " " << int{r[2]};
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The converter reads uncompressed files a row at a time: every file gives
// the rows DecodeBmp gives, or fails as it fails, when opened.
TEST_P(BmpCorpus, RowsReadOneAtATimeAreTheWholeDecodesRows) {
  const CorpusCase& c = GetParam();
  std::ifstream in(CorpusDir() / c.file, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::unique_ptr<PictureRows> rows;
  try {
    rows = OpenBmpRows(bytes, kWhite);
  } catch (const Failure& f) {
    EXPECT_STREQ(f.what(), c.failure) << "refused when opened";
    return;
  }
  // Run-length data is left to DecodeBmp, and only that.
  const bool infoHeader = bytes.size() >= 34 && bytes[14] != 12;
  const bool runLengths = infoHeader && (bytes[30] == 1 || bytes[30] == 2) && bytes[31] == 0;
  if (rows == nullptr) {
    EXPECT_TRUE(runLengths) << "not read a row at a time";
    return;
  }
  ASSERT_EQ(c.failure, nullptr) << "opened instead of failing with " << c.failure;
  EXPECT_FALSE(runLengths);
  const BmpImage whole = DecodeBmp(bytes);
  EXPECT_EQ(rows->Width(), whole.width);
  EXPECT_EQ(rows->Height(), whole.height);
  std::vector<ColorValue> pixels;
  rows->ForEachRow([&](const ColorValue* row) {
    pixels.insert(pixels.end(), row, row + rows->Width());
    return true;
  });
  EXPECT_TRUE(pixels == whole.pixels);
}

std::string CaseName(const testing::TestParamInfo<CorpusCase>& info) {
  std::string name = info.param.file;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Files, BmpCorpus, testing::ValuesIn(kCases), CaseName);

TEST(BmpCorpusTable, CoversEveryFileOfTheCorpus) {
  if (!fs::is_directory(CorpusDir())) GTEST_SKIP() << "no BMP corpus at " << CorpusDir();
  std::set<std::string> listed;
  for (const auto& c : kCases) listed.insert(c.file);
  for (const char* folder : {"g", "q", "b"}) {
    for (const auto& entry : fs::directory_iterator(CorpusDir() / folder)) {
      const std::string file = std::string(folder) + "/" + entry.path().filename().string();
      EXPECT_TRUE(listed.count(file)) << file << " has no row in the table";
    }
  }
}

}  // namespace
}  // namespace tessaline
