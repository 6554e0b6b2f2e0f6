// Buffered byte input for the import readers, over the DOS file services.
//
// Every read is checked: a read past the end of the file gives -1 (byte) or a short count, never bytes
// from outside the file, and the file is closed when the reader goes out of scope.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

class ImportFile {
 public:
  ImportFile() = default;
  ImportFile(const ImportFile&) = delete;
  ImportFile& operator=(const ImportFile&) = delete;
  ~ImportFile() { close(); }

  // Opens the file for binary reading; false when it cannot be opened.
  bool open(std::string_view dosPath);
  void close();
  bool isOpen() const { return handle_ >= 0; }

  // The next byte, or -1 at the end of the file or on a read error (failed() tells which).
  int readByte() {
    if (next_ < filled_) return buffer_[next_++];
    return refillAndRead();
  }
  // Up to bytes.size() bytes; the count read.
  std::size_t read(std::span<std::uint8_t> bytes);
  // True when all of bytes could be read.
  bool readExact(std::span<std::uint8_t> bytes) { return read(bytes) == bytes.size(); }
  // Little-endian and big-endian words; -1 when the file ends first.
  std::int32_t readU16();
  std::int32_t readU16BigEndian();
  std::int64_t readU32();

  // Moves to `offset` from the start; false (and the position unchanged) beyond the end of the file.
  bool seek(std::uint32_t offset);
  std::uint32_t position() const { return bufferStart_ + static_cast<std::uint32_t>(next_); }
  std::uint32_t size() const { return size_; }
  bool atEnd() const { return position() >= size_; }
  // A read error (not the end of the file) was met.
  bool failed() const { return failed_; }

 private:
  int refillAndRead();

  int handle_ = -1;
  std::uint32_t size_ = 0;
  std::uint32_t bufferStart_ = 0;
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  bool failed_ = false;
  std::uint8_t buffer_[4096];
};
