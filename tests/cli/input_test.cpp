// The converter reads its input a row at a time: these tests run the real
// binary and hold its output against what the whole-picture path (the
// picture decoded whole, then written) gives for the same file, byte for
// byte and failure for failure, and show that a large picture needs little
// more memory than its file.

#include <gtest/gtest.h>
#include <lodepng.h>

#if defined(_WIN32)
#include <process.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/picture.h"
#include "statements/dimgrob_writer.h"
#include "statements/icon_writer.h"
#include "statements/image_files.h"
#include "statements/tile_statements.h"
#include "tests/support/address_space_limit.h"
#include "tests/support/png_chunk.h"
#include "tests/support/run_program.h"

namespace tessaline::cli {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// The file whole, in one read: the statements here run to 90 MB.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string text(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

int ProcessId() {
#if defined(_WIN32)
  return ::_getpid();
#else
  return static_cast<int>(::getpid());
#endif
}

// Bytes of address space; 0 for no limit.
using AddressSpace = std::uint64_t;

class ConverterInput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tessaline-input-test-" + std::to_string(ProcessId()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path File(const std::string& name) const { return dir_ / name; }

  // Runs the converter with `args`, started straight from here (no shell),
  // standard input empty; with `addressSpace` bytes of address space at
  // most when it is not 0.
  // (Windows has no such limit on one process: the test that needs it
  // skips there.)
  Outcome Run(const std::vector<std::string>& args, AddressSpace addressSpace = 0) const {
#if defined(_WIN32)
    (void)addressSpace;
    WriteAll(File("stdin"), Bytes{});  // empty standard input
    Outcome r;
    r.exitCode = test::RunProgram(TESSALINE_CLI, args, File("stdin"), File("stdout"), File("stderr"));
    r.out = ReadAll(File("stdout"));
    r.err = ReadAll(File("stderr"));
    return r;
#else
    std::vector<std::string> words = {TESSALINE_CLI};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string out = File("stdout").string();
    const std::string err = File("stderr").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int in = ::open("/dev/null", O_RDONLY);
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || o < 0 || e < 0 || ::dup2(in, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(120);
      if (addressSpace != 0) {
        const rlimit limit{static_cast<rlim_t>(addressSpace), static_cast<rlim_t>(addressSpace)};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(121);
      }
      ::execv(argv[0], argv.data());
      ::_exit(122);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    return r;
#endif
  }

  // The least address space in which the converter prints its help, to
  // 256 KiB: what the program, its libraries and its start take before it
  // does any work. 0 when even 256 MiB is too little.
  AddressSpace StartingAddressSpace() const {
    AddressSpace fails = 0;
    AddressSpace works = AddressSpace{256} << 20;
    if (Run({"--help"}, works).exitCode != 0) return 0;
    while (works - fails > (AddressSpace{256} << 10)) {
      const AddressSpace middle = (fails + works) / 2;
      (Run({"--help"}, middle).exitCode == 0 ? works : fails) = middle;
    }
    return works;
  }

  fs::path dir_;
};

// What the converter printed before it read a row at a time: the picture
// decoded whole (DecodeImage), then the statement written from it; or the
// failure's one line.
Outcome WholePicturePath(const fs::path& file, const Bytes& bytes, const std::string& command, bool crlf,
                         ColorValue bmpTransparent) {
  Outcome expected;
  try {
    const InputImage image = DecodeImage(bytes, bmpTransparent);
    const Picture& picture = image.picture;
    if (command == "icon") {
      expected.out = WriteIconStatement(picture, image.transparentColor) + "\n";
    } else {
      expected.out = WriteDimgrobStatement(std::to_string(picture.GetWidth()), std::to_string(picture.GetHeight()),
                                           picture, image.transparentColor)
                         .Joined(crlf ? "\r\n" : "\n");
    }
    expected.exitCode = 0;
  } catch (const PictureTooLarge& e) {
    expected.exitCode = 1;
    expected.err = "tessaline-cli: " + file.string() + ": The picture is " + std::to_string(e.width) + " x " +
                   std::to_string(e.height) + " pixels; the largest is 8192 x 8192\n";
  } catch (const Failure& f) {
    expected.exitCode = 1;
    expected.err = "tessaline-cli: " + file.string() + ": " + f.what() + "\n";
  }
  return expected;
}

// A PNG in exactly the given colour type and depth, which the codec makes
// without choosing a form of its own.
Bytes CodecPng(LodePNGColorType type, unsigned depth, unsigned w, unsigned h, bool interlaced, bool keyed) {
  LodePNGState state;
  lodepng_state_init(&state);
  state.encoder.auto_convert = 0;
  state.info_png.interlace_method = interlaced ? 1 : 0;
  for (LodePNGColorMode* m : {&state.info_raw, &state.info_png.color}) {
    m->colortype = type;
    m->bitdepth = depth;
    if (keyed) {
      m->key_defined = 1;
      m->key_r = m->key_g = m->key_b = 0;  // the raw bytes below start with a pixel of zeros
    }
    if (type == LCT_PALETTE) {
      // Some entries transparent (alpha below 128), some not quite.
      for (unsigned i = 0; i < (1u << depth); ++i)
        lodepng_palette_add(m, static_cast<unsigned char>(i * 37), static_cast<unsigned char>(255 - i * 5),
                            static_cast<unsigned char>(i * 11),
                            static_cast<unsigned char>(i % 3 == 0 ? i * 50 % 256 : 255));
    }
  }
  LodePNGColorMode raw;
  lodepng_color_mode_init(&raw);
  raw.colortype = type;
  raw.bitdepth = depth;
  std::vector<unsigned char> samples(lodepng_get_raw_size(w, h, &raw));
  std::uint32_t noise = depth * 131 + type;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    noise = noise * 1664525u + 1013904223u;
    samples[i] = i < 8 ? 0 : static_cast<unsigned char>(noise >> 24);
  }
  unsigned char* out = nullptr;
  std::size_t size = 0;
  const unsigned error = lodepng_encode(&out, &size, samples.data(), w, h, &state);
  lodepng_state_cleanup(&state);
  EXPECT_EQ(error, 0u) << lodepng_error_text(error);
  Bytes png(out, out + size);
  std::free(out);
  return png;
}

// A grey PNG of 8 bits from its inflated image data (filter bytes and
// samples), every chunk with a good checksum: only the image data can be
// wrong.
Bytes GreyPngFromRows(unsigned w, unsigned h, const Bytes& rows, bool badZlibChecksum = false) {
  unsigned char* z = nullptr;
  std::size_t zSize = 0;
  LodePNGCompressSettings settings;
  lodepng_compress_settings_init(&settings);
  EXPECT_EQ(lodepng_zlib_compress(&z, &zSize, rows.data(), rows.size(), &settings), 0u);
  Bytes data(z, z + zSize);
  std::free(z);
  if (badZlibChecksum) data.back() ^= 1;
  return test::AssemblePng(test::PngHeader(w, h, 8, 0), data);
}

// Every BMP of the corpus, the PNGs made from it, PNGs of every colour
// type and depth with and without interlacing, and PNGs whose image data
// is wrong under good chunk checksums: `dimgrob` and `icon` print what the
// whole-picture path printed, or fail with its one line and print nothing.
// The DIMGROB_P statements of these grids are several pieces long, and a
// grid's damage lies in its last row, so only a check of the whole input
// before the first piece keeps the output empty.
TEST_F(ConverterInput, EveryFileGivesWhatTheWholePicturePathGave) {
  std::vector<fs::path> files;
  const fs::path corpus = fs::path(TESSALINE_SHARED_DIR) / "testdata" / "bmpsuite";
  if (fs::is_directory(corpus)) {
    for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
      const std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".bmp" || ext == ".png")) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  const struct {
    LodePNGColorType type;
    unsigned depth;
    bool keyed;
  } modes[] = {{LCT_GREY, 1, false},       {LCT_GREY, 2, true},         {LCT_GREY, 4, false},
               {LCT_GREY, 8, true},        {LCT_GREY, 16, true},        {LCT_GREY_ALPHA, 8, false},
               {LCT_GREY_ALPHA, 16, false}, {LCT_RGB, 8, false},        {LCT_RGB, 8, true},
               {LCT_RGB, 16, true},        {LCT_RGBA, 8, false},        {LCT_RGBA, 16, false},
               {LCT_PALETTE, 1, false},    {LCT_PALETTE, 2, false},     {LCT_PALETTE, 4, false},
               {LCT_PALETTE, 8, false}};
  for (const auto& mode : modes) {
    for (const bool interlaced : {false, true}) {
      const std::string name = "mode" + std::to_string(mode.type) + "-" + std::to_string(mode.depth) +
                               (mode.keyed ? "-keyed" : "") + (interlaced ? "-interlaced" : "") + ".png";
      WriteAll(File(name), CodecPng(mode.type, mode.depth, 37, 23, interlaced, mode.keyed));
      files.push_back(File(name));
    }
  }
  {
    constexpr unsigned kSide = 1024;
    Bytes rows;
    for (unsigned y = 0; y < kSide; ++y) {
      rows.push_back(y % 5);
      for (unsigned x = 0; x < kSide; ++x) rows.push_back(static_cast<std::uint8_t>(x * 3 + y));
    }
    WriteAll(File("sound.png"), GreyPngFromRows(kSide, kSide, rows));
    WriteAll(File("zlib-checksum.png"), GreyPngFromRows(kSide, kSide, rows, true));
    Bytes badFilter = rows;
    badFilter[std::size_t{kSide - 1} * (kSide + 1)] = 7;  // the last row's filter type
    WriteAll(File("last-filter.png"), GreyPngFromRows(kSide, kSide, badFilter));
    WriteAll(File("last-row-short.png"), GreyPngFromRows(kSide, kSide, Bytes(rows.begin(), rows.end() - 3)));
    for (const char* name : {"sound.png", "zlib-checksum.png", "last-filter.png", "last-row-short.png"})
      files.push_back(File(name));
  }

  int converted = 0;
  int refused = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const fs::path& file = files[i];
    const std::string text = ReadAll(file);
    const Bytes bytes(text.begin(), text.end());
    for (const std::string command : {"dimgrob", "icon"}) {
      // Every third file with CR LF line ends, every third with another
      // transparent colour.
      const bool crlf = command == "dimgrob" && i % 3 == 1;
      const bool white = i % 3 == 2;
      std::vector<std::string> args = {command};
      if (crlf) args.push_back("--crlf");
      if (white) args.insert(args.end(), {"--transparent", "#FFFFFF"});
      args.push_back(file.string());
      SCOPED_TRACE(testing::Message() << command << (crlf ? " --crlf " : " ") << (white ? "--transparent #FFFFFF " : "")
                                      << file.filename().string());
      const Outcome expected = WholePicturePath(file, bytes, command, crlf, white ? kWhite : TransparentMarker);
      const Outcome got = Run(args);
      EXPECT_EQ(got.exitCode, expected.exitCode);
      EXPECT_EQ(got.err, expected.err);
      EXPECT_TRUE(got.out == expected.out) << "the output differs; " << got.out.size() << " bytes against "
                                           << expected.out.size();
      (expected.exitCode == 0 ? converted : refused) += 1;
    }
  }
  // The corpus, when it is there, adds good and bad files of its own.
  EXPECT_GE(converted, 2 * 33);
  EXPECT_GE(refused, 2 * 3);
}

// A 4096 x 4096 picture, as a 24-bit BMP (48 MiB) and as a PNG: written as
// either statement, to standard output and into a -o DIR file, with an
// address space of what the converter needs to start, the file's size and
// 40 MiB. The whole-picture path held the file
// and the 64 MiB grid at once (and the ICON path its samples again): under
// this limit it failed with "Out of memory". A correctness bound, not a
// timing: skipped where the address sanitizer reserves address space of
// its own.
// A 4096 x 4096 picture: blocks of 16 x 16 in 200 colours (a small PNG,
// quick to make), and diagonal bands of transparent pixels.
Picture Picture4096() {
  constexpr int kSide = 4096;
  std::vector<ColorValue> pixels(std::size_t{kSide} * kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const unsigned block = static_cast<unsigned>(x / 16 * 7 + y / 16 * 3) % 200;
      pixels[std::size_t(y) * kSide + x] =
          (x - y + kSide) % 512 < 3 ? TransparentMarker : RgbToColor(block * 7, block, 255 - block);
    }
  }
  Picture picture;
  picture.Replace(kSide, kSide, std::move(pixels));
  return picture;
}

TEST_F(ConverterInput, A4096PictureNeedsItsFileAndLittleMore) {
  if (!test::kAddressSpaceLimitsWork) GTEST_SKIP() << "the address sanitizer reserves address space of its own";
  Picture picture = Picture4096();
  WriteAll(File("big.bmp"), EncodeBmp24(picture));
  WriteAll(File("big.png"), EncodePng(picture));
  const std::string dimgrob = WriteDimgrobStatement("4096", "4096", picture, TransparentMarker).Joined("\n");
  const std::string icon = WriteIconStatement(picture, TransparentMarker) + "\n";
  picture = Picture();

  const AddressSpace start = StartingAddressSpace();
  ASSERT_NE(start, 0u) << "the converter does not start with 256 MiB";
  for (const char* name : {"big.bmp", "big.png"}) {
    const AddressSpace limit = start + fs::file_size(File(name)) + (AddressSpace{40} << 20);
    for (const std::string command : {"dimgrob", "icon"}) {
      SCOPED_TRACE(command + " " + name);
      const Outcome got = Run({command, File(name).string()}, limit);
      EXPECT_EQ(got.exitCode, 0) << got.err;
      EXPECT_EQ(got.err, "");
      const std::string& expected = command == "dimgrob" ? dimgrob : icon;
      EXPECT_EQ(got.out.size(), expected.size());
      EXPECT_TRUE(got.out == expected) << "the output differs";
      // The same into a statement file with -o DIR: written as it is made,
      // never held whole.
      const fs::path folder = File("statements");
      fs::create_directories(folder);
      const Outcome toFile = Run({command, "-o", folder.string(), File(name).string()}, limit);
      EXPECT_EQ(toFile.exitCode, 0) << toFile.err;
      const std::string written = ReadAll(folder / (fs::path(name).stem().string() + ".txt"));
      EXPECT_TRUE(written == expected) << "the statement file differs";
    }
  }
}

// The same sheet cut into tiles with --tile: the converter keeps one row of
// tiles (16 or 256 rows of the picture) and writes its tiles before it
// reads on, so the sheet's 65,536 tiles of 16 x 16, or 256 tiles of 256 x
// 256 each in a file of its own, need no more than the whole picture's
// statement did: the file and 40 MiB.
TEST_F(ConverterInput, A4096SheetsTilesNeedItsFileAndLittleMore) {
  if (!test::kAddressSpaceLimitsWork) GTEST_SKIP() << "the address sanitizer reserves address space of its own";
  Picture picture = Picture4096();
  WriteAll(File("big.bmp"), EncodeBmp24(picture));
  WriteAll(File("big.png"), EncodePng(picture));
  std::string small;  // every 16 x 16 tile after its comment line
  TileStatementOptions options;
  options.lineBreak = "\n";
  options.skipEmpty = false;
  options.documentName = "SHEET";
  WriteTileStatements(picture, {16, 16, 0, 0, 0}, options, [&](std::string_view piece) { small += piece; });
  std::vector<std::string> large;  // each 256 x 256 tile alone
  options.kind = TileStatementKind::kIcon;
  options.commentLines = false;
  WriteTileStatements(PictureGridRows(picture, TransparentMarker), {256, 256, 0, 0, 0}, options,
                      [&](const TileText& tile) {
                        large.emplace_back();
                        tile.WriteTo([&](std::string_view piece) { large.back() += piece; });
                      });
  ASSERT_EQ(large.size(), 256u);
  picture = Picture();

  const AddressSpace start = StartingAddressSpace();
  ASSERT_NE(start, 0u) << "the converter does not start with 256 MiB";
  for (const char* name : {"big.bmp", "big.png"}) {
    SCOPED_TRACE(name);
    const AddressSpace limit = start + fs::file_size(File(name)) + (AddressSpace{40} << 20);
    const Outcome got = Run({"dimgrob", "--tile", "16x16", File(name).string()}, limit);
    EXPECT_EQ(got.exitCode, 0) << got.err;
    EXPECT_EQ(got.err, "");
    // The comment lines name the file as given.
    std::string expected;
    const std::string path = File(name).string();
    for (std::size_t at = 0;;) {
      const std::size_t next = small.find("SHEET", at);
      expected.append(small, at, next == std::string::npos ? std::string::npos : next - at);
      if (next == std::string::npos) break;
      expected += path;
      at = next + 5;
    }
    EXPECT_EQ(got.out.size(), expected.size());
    EXPECT_TRUE(got.out == expected) << "the output differs";

    const fs::path folder = File(std::string("tiles-") + name);
    fs::create_directories(folder);
    const Outcome toFiles = Run({"icon", "--tile", "256x256", "-o", folder.string(), File(name).string()}, limit);
    EXPECT_EQ(toFiles.exitCode, 0) << toFiles.err;
    const std::string stem = fs::path(name).stem().string();
    for (std::size_t i = 0; i < large.size(); ++i) {
      EXPECT_TRUE(ReadAll(folder / (stem + "-" + std::to_string(i) + ".txt")) == large[i]) << "tile " << i;
    }
  }
}

}  // namespace
}  // namespace tessaline::cli
