#pragma once
// Input for the converter: whole inputs read with a bound. Outputs are
// written with platform/atomic_file.h.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tessaline::cli {

// Nothing the converter reads is larger than this: the biggest picture
// (8192 x 8192) as a DIMGROB_P statement with CR LF line ends takes about
// 375 MiB, as a 32-bit BMP 256 MiB. A longer input is refused as soon as
// it passes the bound (a regular file at once, from its size).
inline constexpr std::size_t kMaxInputBytes = std::size_t{400} << 20;

// An input's bytes, in a buffer that was never filled with zeros first: a
// file of tens of megabytes is written once, by the reading itself.
class InputBytes {
 public:
  InputBytes() = default;
  InputBytes(std::unique_ptr<std::uint8_t[]> data, std::size_t size) : data_(std::move(data)), size_(size) {}

  const std::uint8_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::span<const std::uint8_t> Span() const { return {data_.get(), size_}; }

 private:
  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
};

// Reads the whole file, or standard input for "-". Throws Failure with the
// system's reason ("No such file or directory") or "Input is too large".
InputBytes ReadInput(const std::string& path);

}  // namespace tessaline::cli
