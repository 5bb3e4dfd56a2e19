#pragma once
// Windows: running a program with its standard streams on files, as the
// converter's tests do elsewhere with fork and exec (or the shell). The
// arguments are quoted as the C runtime's command-line parsing reads them
// back, so that any argument arrives as it was.

#if defined(_WIN32)

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/wide_text.h"

namespace tessaline::test {

using tessaline::WideFromUtf8;

// One argument as the C runtime's command-line parsing reads it back:
// quoted, with the backslashes before a quote doubled.
inline std::wstring QuoteArgument(const std::wstring& arg) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// One run of `program`; its exit code, or -1 when it could not be started.
inline int RunProgramOnce(const std::string& program, const std::vector<std::string>& args,
                          const std::filesystem::path& in, const std::filesystem::path& out,
                          const std::filesystem::path& err) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const auto open = [&](const std::filesystem::path& path, bool write) {
    return ::CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = open(in, false);
  startup.hStdOutput = open(out, true);
  startup.hStdError = open(err, true);
  std::wstring command = QuoteArgument(WideFromUtf8(program));
  for (const std::string& arg : args) command += L" " + QuoteArgument(WideFromUtf8(arg));
  PROCESS_INFORMATION process{};
  int exitCode = -1;
  if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (::GetExitCodeProcess(process.hProcess, &code)) exitCode = static_cast<int>(code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) ::CloseHandle(h);
  return exitCode;
}

// Runs `program` with `args` and the three standard streams on the files;
// its exit code, or -1 when it could not be started. Under wine a start
// now and then fails, or the process ends before it began with exit code
// -1 and no output (a program of ours never ends so: a crash has an NTSTATUS
// code); such a run is tried again, twice at most.
inline int RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& in, const std::filesystem::path& out,
                      const std::filesystem::path& err) {
  int exitCode = -1;
  for (int attempt = 0; attempt < 3 && exitCode == -1; ++attempt) exitCode = RunProgramOnce(program, args, in, out, err);
  return exitCode;
}

}  // namespace tessaline::test

#endif
