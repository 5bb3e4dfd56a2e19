// The converter's behaviour where it meets POSIX: started through the
// dynamic loader, output reached through symbolic links and given a mode,
// read-only outputs,
// address-space limits, signals in the middle of a write, a full standard
// output device.

#include <elf.h>

#include "tests/cli/cli_test_support.h"
#include "tests/support/address_space_limit.h"

namespace tessaline::cli {
namespace {

// The program interpreter (the dynamic loader) that a program's headers
// name; empty for a program without one.
std::string InterpreterOf(const fs::path& program) {
  const std::string bytes = ReadAll(program);
  Elf64_Ehdr header;
  if (bytes.size() < sizeof header) return "";
  std::memcpy(&header, bytes.data(), sizeof header);
  if (header.e_ident[EI_CLASS] != ELFCLASS64) return "";
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr entry;
    const std::size_t at = header.e_phoff + std::size_t{i} * header.e_phentsize;
    if (at + sizeof entry > bytes.size()) return "";
    std::memcpy(&entry, bytes.data() + at, sizeof entry);
    if (entry.p_type == PT_INTERP && entry.p_offset + entry.p_filesz <= bytes.size())
      return std::string(bytes.c_str() + entry.p_offset);  // ends in a NUL
  }
  return "";
}

// A side x side picture of noise, which no PNG compresses, from `seed`.
Picture Noise(std::int32_t side, std::uint32_t seed) {
  std::vector<ColorValue> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  for (ColorValue& c : pixels) {
    seed = seed * 1664525u + 1013904223u;
    c = (seed >> 8) & kRgbMask;
  }
  Picture picture;
  picture.Replace(side, side, std::move(pixels));
  return picture;
}

// Started through the dynamic loader named on the command line, the
// converter works as when it is started itself.
TEST_F(Cli, WorksWhenStartedThroughTheLoader) {
  const std::string loader = InterpreterOf(TESSALINE_CLI);
  if (loader.empty()) GTEST_SKIP() << "the converter names no loader";
  WriteAll(File("example.bmp"), AsString(EncodeBmp24(Example())));
  const Result r = RunAfter(Quote(loader) + " ", {"dimgrob", File("example.bmp")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "DIMGROB_P(G?, 2, 3, {#80017C007FFF0000:64h ,#1F03E0:64h });\n");
  EXPECT_EQ(r.err, "");
}

// OUT reached through symbolic links: the file at the end of the chain gets
// the picture and the links stay links. An existing file keeps its mode; a
// new one gets 0666 less the umask.
TEST_F(Cli, OutputKeepsItsLinksAndMode) {
  WriteAll(File("s.txt"), "DIMGROB_P(G?, 1, 1, {#0:64h });");
  fs::create_directories(File("real"));
  WriteAll(File("real/private.png"), "old");
  fs::permissions(File("real/private.png"), fs::perms(0600));
  WriteAll(File("real/shared.bmp"), "old");
  fs::permissions(File("real/shared.bmp"), fs::perms(0604));
  fs::create_symlink("real/private.png", File("relative.png"));  // read from the link's folder
  fs::create_symlink(File("relative.png"), File("chain.png"));   // a link to a link
  fs::create_symlink(File("real/new.png"), File("dangling.png"));
  Picture black;
  black.Replace(1, 1, {kBlack});

  struct Case {
    std::string out;
    fs::path written;
    unsigned mode;
  };
  const Case cases[] = {
      {File("chain.png"), File("real/private.png"), 0600},
      {File("real/shared.bmp"), File("real/shared.bmp"), 0604},
      {File("dangling.png"), File("real/new.png"), 0640},  // umask 027
      {File("fresh.bmp"), File("fresh.bmp"), 0640},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    const Result r = RunAfter("umask 027; ", {"image", "-o", c.out, File("s.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadAll(c.written), AsString(c.written.extension() == ".png" ? EncodePng(black) : EncodeBmp24(black)));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.written)));
    EXPECT_EQ(static_cast<unsigned>(fs::status(c.written).permissions()), c.mode);
  }
  for (const char* link : {"relative.png", "chain.png", "dangling.png"})
    EXPECT_TRUE(fs::is_symlink(File(link))) << link;

  // A pipe is no file to replace: renaming over it would take it from its
  // readers.
  ASSERT_EQ(::mkfifo(File("pipe.png").c_str(), 0644), 0);
  fs::create_symlink(File("pipe.png"), File("to-pipe.png"));
  const Result r = Run({"image", "-o", File("to-pipe.png"), File("s.txt")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "tessaline-cli: " + File("to-pipe.png").string() + ": Not a regular file\n");
  EXPECT_TRUE(fs::is_fifo(File("pipe.png")));
  EXPECT_TRUE(fs::is_symlink(File("to-pipe.png")));

  // Nothing left over beside either end of the links.
  for (const fs::path& folder : {dir_, fs::path(File("real"))})
    for (const auto& entry : fs::directory_iterator(folder))
      EXPECT_EQ(entry.path().filename().string().find(".png."), std::string::npos) << entry.path();
}

// An OUT that its permissions do not let the user write is refused as cp
// refuses it: "OUT is read-only", exit 1, the file as it was, although the
// folder would let the rename replace it. Root may write any file, so as
// root the converter runs as nobody.
TEST_F(CliBatch, AReadOnlyOutputIsRefused) {
  std::string asUser;
  if (::geteuid() == 0) {
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "running as root, and no setpriv to run as nobody";
    asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  fs::create_directories(File("out"));
  fs::permissions(File("out"), fs::perms(0777));
  WriteAll(File("s.txt"), "DIMGROB_P(G?, 1, 1, {#0:64h });");
  for (const char* name : {"out/locked.png", "out/example.txt"}) {
    WriteAll(File(name), "old");
    fs::permissions(File(name), fs::perms(0444));
  }
  fs::create_symlink(File("out/locked.png"), File("out/link.png"));
  WriteAll(File("out/open.bmp"), "old");
  fs::permissions(File("out/open.bmp"), fs::perms(0666));

  for (const char* name : {"out/locked.png", "out/link.png"}) {
    const Result r = RunAfter(asUser, {"image", "-o", File(name), File("s.txt")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "tessaline-cli: " + File(name).string() + " is read-only\n");
  }
  EXPECT_EQ(ReadAll(File("out/locked.png")), "old");
  EXPECT_EQ(static_cast<unsigned>(fs::status(File("out/locked.png")).permissions()), 0444u);

  // In a batch, the read-only statement file is reported and the others
  // are still written.
  const Result r = RunAfter(asUser, {"dimgrob", "-o", File("out"), File("example.bmp"), File("alpha.png")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "tessaline-cli: " + File("out").string() + "/example.txt is read-only\n");
  EXPECT_EQ(ReadAll(File("out/example.txt")), "old");
  EXPECT_EQ(ReadAll(File("out/alpha.txt")), Alone({"dimgrob"}, File("alpha.png")));

  // A file the user may write is replaced, whoever owns it.
  EXPECT_EQ(RunAfter(asUser, {"image", "-o", File("out/open.bmp"), File("s.txt")}).exitCode, 0);
  EXPECT_NE(ReadAll(File("out/open.bmp")), "old");
  for (const auto& entry : fs::directory_iterator(File("out")))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".tsl-")) << "temporary file left";
}

// The converter under address-space limits from what it needs to start up
// to what the whole job needs, a quarter megabyte apart: wherever memory
// runs out (reading, decoding, encoding, making the text), it either does
// the whole job or fails with exit 1 and its one line, printing nothing
// and leaving OUT as it was. At some of the limits only the PNG encoder
// runs out, which its message shows.
TEST_F(Cli, RunningOutOfMemoryNeverGivesABrokenResult) {
  if (!test::kAddressSpaceLimitsWork) GTEST_SKIP() << "the address sanitizer takes over allocation failures";
  constexpr long kStepKib = 256;
  // The allocator's settings are given (no transparent huge pages, and so
  // no second start), so that each step needs the same memory every time.
  const auto limited = [&](long kib, const std::vector<std::string>& args) {
    return RunAfter("ulimit -v " + std::to_string(kib) + "; GLIBC_TUNABLES=glibc.malloc.hugetlb=0 ", args);
  };
  // With only a few megabytes the program cannot start at all: the loader
  // fails to map its libraries. The steps begin a little above the least
  // limit at which it reports a missing file.
  long start = 1024;
  while (start < 256 * 1024 && limited(start, {"dimgrob", File("missing.bmp")}).exitCode != 1) start += kStepKib;
  start += 2 * kStepKib;

  // 1024 x 1024 pixels of noise. Making the ICON statement, the encoder
  // holds its input, the PNG and little more, so only where the PNG is as large as its input does it
  // need more memory than the steps before it (the picture and the input
  // together) and after it (the PNG and the text written from it): a
  // picture that compresses well, or a smaller one, runs out in those
  // steps first at every limit.
  WriteAll(File("in.bmp"), AsString(EncodeBmp24(Noise(1024, 1))));
  const Result icon = Run({"icon", File("in.bmp")});
  ASSERT_EQ(icon.exitCode, 0) << icon.err;
  WriteAll(File("icon.txt"), icon.out);
  ASSERT_EQ(Run({"image", "-o", File("whole.png"), File("icon.txt")}).exitCode, 0);

  struct Job {
    std::vector<std::string> args;
    std::string out;  // the file written, or empty for standard output
    std::string whole;
    std::string encoderFailure;  // empty: the encoder is not the step that needs the most
  };
  const Job jobs[] = {
      {{"icon", File("in.bmp")}, "", icon.out, "The ICON statement could not be made"},
      // Writing a PNG file, the encoder reads the picture a row at a time and
      // holds only the PNG besides: reading the statement needs more, so the
      // encoder is never the one to run out.
      {{"image", "-o", File("out.png"), File("icon.txt")}, File("out.png"), ReadAll(File("whole.png")), ""},
  };
  for (const Job& job : jobs) {
    SCOPED_TRACE(job.args[0]);
    bool done = false;
    bool encoderFailed = false;
    for (long kib = start; !done && kib < 512 * 1024; kib += kStepKib) {
      if (!job.out.empty()) WriteAll(job.out, "old");
      const Result r = limited(kib, job.args);
      const std::string written = job.out.empty() ? r.out : ReadAll(job.out);
      if (r.exitCode == 0) {
        done = true;
        EXPECT_TRUE(written == job.whole) << kib << " KiB: exit 0 with another result: " << written.substr(0, 80);
        continue;
      }
      EXPECT_EQ(r.exitCode, 1) << kib << " KiB: " << r.err;
      EXPECT_EQ(r.out, "") << kib << " KiB";
      EXPECT_EQ(r.err.rfind("tessaline-cli: ", 0), 0u) << kib << " KiB: " << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << kib << " KiB: " << r.err;
      if (!job.out.empty()) {
        EXPECT_EQ(written, "old") << kib << " KiB";
      }
      encoderFailed = encoderFailed || r.err.ends_with(": " + job.encoderFailure + "\n");
    }
    EXPECT_TRUE(done) << "no limit below 512 MiB was enough";
    if (!job.encoderFailure.empty()) {
      EXPECT_TRUE(encoderFailed) << "at no limit did only the encoder run out";
    }
  }
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".tsl-")) << "temporary file left";
}

// Ended by a signal in the middle of writing OUT, the converter removes its
// temporary file and still ends as that signal ends a program; OUT stays as
// it was.
TEST_F(Cli, AnInterruptedWriteLeavesNothingBehind) {
  WriteAll(File("s.txt"), "DIMGROB_P(G?, 1, 1, {#0:64h });");
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    WriteAll(File("out.png"), "old");
    const std::optional<int> status = RunSignalledAtTheWrite({"image", "-o", File("out.png"), File("s.txt")}, signal);
    if (!status) GTEST_SKIP() << "this system lets no process be traced";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << "wait status " << *status;
    EXPECT_EQ(ReadAll(File("out.png")), "old");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"out.png", "s.txt", "stderr"}));
  }
}

// Under a file-size limit (ulimit -f) a write that reaches it fails like a
// full disk: the converter says "File too large" and ends with 1, rather
// than being ended by the limit's signal, and leaves no temporary file; the
// output file stays as it was.
TEST_F(Cli, AFileSizeLimitFailsTheWriteAndLeavesNoTemporaryFile) {
  // 128 x 128 pixels of noise: a PNG, and a 64 x 64 tile's statement, of
  // well over 16 KiB.
  WriteAll(File("noise.bmp"), AsString(EncodeBmp24(Noise(128, 7))));
  const Result icon = Run({"icon", File("noise.bmp")});
  ASSERT_EQ(icon.exitCode, 0) << icon.err;
  WriteAll(File("icon.txt"), icon.out);
  fs::create_directories(File("tiles"));
  WriteAll(File("out.png"), "old");

  struct Case {
    std::vector<std::string> args;
    std::string failed;  // what the message names
  };
  const Case cases[] = {
      {{"image", "-o", File("out.png"), File("icon.txt")}, File("out.png")},
      {{"dimgrob", "--tile", "64x64", "-o", File("tiles"), File("noise.bmp")}, File("tiles/noise-0.txt")},
      {{"dimgrob", File("noise.bmp")}, "standard output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const Result r = RunAfter("ulimit -f 16; ", c.args);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), "tessaline-cli: " + c.failed + ": File too large\n");
  }
  EXPECT_EQ(ReadAll(File("out.png")), "old");
  for (const fs::path& folder : {dir_, fs::path(File("tiles"))})
    for (const auto& entry : fs::directory_iterator(folder))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".tsl-")) << "temporary file left";
}

// Standard output that cannot be written ends the batch with one line about
// it, not one line for every input.
TEST_F(CliBatch, AFullStandardOutputIsReportedOnce) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string command = Quote(TESSALINE_CLI) + " dimgrob " + Quote(File("example.bmp")) + " " +
                              Quote(File("alpha.png")) + " " + Quote(File("big.bmp")) + " >/dev/full 2>" +
                              Quote(File("stderr"));
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(ReadAll(File("stderr")), "tessaline-cli: standard output: No space left on device\n");
}

}  // namespace
}  // namespace tessaline::cli
