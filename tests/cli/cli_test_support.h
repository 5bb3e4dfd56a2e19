#pragma once
// What the converter's tests share: a scratch folder per test, running the
// real tessaline-cli binary there with its standard input, output and error
// in files, and the small pictures the tests convert. On Windows (the
// cross-build's tests under wine) the converter is started directly, with
// its arguments quoted as the C runtime reads them back; elsewhere through
// the shell, which some tests use to set limits first.

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <process.h>
#else
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/bmp_reader.h"
#include "core/calc_color.h"
#include "statements/image_files.h"
#include "statements/png_codec.h"
#include "tests/support/run_program.h"

namespace tessaline::cli {

namespace fs = std::filesystem;

struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// A scratch file's path that also passes as a std::string argument, as
// it does by itself where paths are narrow (on Windows they are wide).
// Names are UTF-8 both ways, whatever the system's code page.
struct TestPath : fs::path {
  explicit TestPath(fs::path path) : fs::path(std::move(path)) {}
  operator std::string() const {
    const std::u8string utf8 = u8string();
    return std::string(utf8.begin(), utf8.end());
  }
};

inline fs::path Utf8Path(const std::string& name) { return fs::path(std::u8string(name.begin(), name.end())); }

// Whether the system lets a file be named `name`: Windows refuses control
// characters in names, and its command line carries only whole UTF-8 text.
inline bool SystemTakesName(const std::string& name) {
#if defined(_WIN32)
  // Whole UTF-8: each lead byte followed by its continuation bytes, no
  // surrogates, nothing beyond U+10FFFF.
  for (std::size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20) return false;
    const std::size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                             : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > name.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) return false;
    if (c == 0xED && static_cast<unsigned char>(name[i + 1]) >= 0xA0) return false;
    i += length;
  }
#else
  (void)name;
#endif
  return true;
}

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const fs::path& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

inline std::string AsString(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline int ProcessId() {
#if defined(_WIN32)
  return ::_getpid();
#else
  return static_cast<int>(::getpid());
#endif
}


class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tessaline-cli-test-" + std::to_string(ProcessId()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  TestPath File(const std::string& name) const { return TestPath(dir_ / Utf8Path(name)); }

  // Runs the converter with `args`, standard input from `input`.
  Result Run(const std::vector<std::string>& args, const std::string& input = "") const {
#if defined(_WIN32)
    WriteAll(File("stdin"), input);
    Result r;
    r.exitCode = test::RunProgram(TESSALINE_CLI, args, File("stdin"), File("stdout"), File("stderr"));
    r.out = ReadAll(File("stdout"));
    r.err = ReadAll(File("stderr"));
    return r;
#else
    return RunAfter("", args, input);
#endif
  }

#if !defined(_WIN32)
  // The same, the shell command line starting with `prefix`.
  Result RunAfter(const std::string& prefix, const std::vector<std::string>& args,
                  const std::string& input = "") const {
    WriteAll(File("stdin"), input);
    std::string command = prefix + Quote(TESSALINE_CLI);
    for (const auto& a : args) command.append(" ").append(Quote(a));
    command.append(" <").append(Quote(File("stdin")));
    command.append(" >").append(Quote(File("stdout")));
    command.append(" 2>").append(Quote(File("stderr")));
    const int status = std::system(command.c_str());
    Result r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadAll(File("stdout"));
    r.err = ReadAll(File("stderr"));
    return r;
  }

  // Runs the converter with `args` under ptrace and sends it `signal` as it
  // enters its first write to a file other than the standard three: the
  // write of OUT's temporary file. Returns the converter's wait status, or
  // nothing when the system lets no process be traced.
  std::optional<int> RunSignalledAtTheWrite(const std::vector<std::string>& args, int signal) const {
    std::vector<std::string> words = {TESSALINE_CLI};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string err = File("stderr").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (errFd < 0 || ::dup2(errFd, 2) < 0) ::_exit(120);
      if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(121);
      ::raise(SIGSTOP);  // waits for the tracer to set its options
      ::execv(argv[0], argv.data());
      ::_exit(122);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFSTOPPED(status)) return std::nullopt;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    int pass = 0;  // a signal of the converter's own to hand on
    for (;;) {
      ::ptrace(PTRACE_SYSCALL, pid, nullptr, pass);
      pass = 0;
      ::waitpid(pid, &status, 0);
      if (!WIFSTOPPED(status)) return status;  // ended without such a write
      if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
        __ptrace_syscall_info info{};
        ::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info);
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY && info.entry.nr == SYS_write && info.entry.args[0] > 2) {
          // Queued now, taken once the write returns, with no tracer left.
          ::kill(pid, signal);
          ::ptrace(PTRACE_DETACH, pid, nullptr, 0);
          ::waitpid(pid, &status, 0);
          return status;
        }
      } else if (status >> 16 == 0 && WSTOPSIG(status) != SIGSTOP) {
        pass = WSTOPSIG(status);  // not an event stop (the exec): the converter's own signal
      }
    }
  }
#endif

  fs::path dir_;
};

// The picture of the statement documentation's example: black, white; red,
// the marker; green, blue.
inline Picture Example() {
  Picture p;
  p.Replace(2, 3, {0x000000, 0xFFFFFF, 0x0000FF, TransparentMarker, 0x00FF00, 0xFF0000});
  return p;
}

// A PNG from RGBA samples.
inline std::string Png(unsigned w, unsigned h, const std::vector<unsigned char>& rgba) {
  const EncodedPng png = EncodeRgbaPng(rgba.data(), w, h);
  return std::string(png.bytes.get(), png.bytes.get() + png.size);
}

inline std::vector<ColorValue> PixelsOf(const Picture& p) { return {p.Pixels().begin(), p.Pixels().end()}; }

// Several inputs in one run: the files a batch is made of, and each one's
// statement as a run of its own prints it.
class CliBatch : public Cli {
 protected:
  void SetUp() override {
    Cli::SetUp();
    WriteAll(File("example.bmp"), AsString(EncodeBmp24(Example())));
    // Opaque red, transparent, opaque green.
    WriteAll(File("alpha.png"), Png(3, 1, {255, 0, 0, 255, 9, 9, 9, 0, 0, 255, 0, 255}));
    Picture big;  // several lines, so that every line break shows
    big.SetWidth(30);
    big.SetHeight(9);
    big.SetPixel(29, 8, 0x0000FF);
    WriteAll(File("big.bmp"), AsString(EncodeBmp24(big)));
    std::string badPlanes = AsString(EncodeBmp24(Example()));
    badPlanes[26] = 2;  // planes
    WriteAll(File("bad.bmp"), badPlanes);
  }

  // What `args` followed by `input` alone prints.
  std::string Alone(std::vector<std::string> args, const std::string& input) const {
    args.push_back(input);
    const Result r = Run(args, input == "-" ? ReadAll(File("big.bmp")) : "");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
  }
};

}  // namespace tessaline::cli
