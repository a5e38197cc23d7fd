// The bench's limit B: what a report of a given size costs when its bytes are ready in memory.
// Reads the listing through, in 64 KiB reads, then writes that many bytes into a new file in
// 64 KiB writes: the file traffic merv cannot avoid, without any line work.
//
//   limit_b LISTING REPORT_BYTES OUTPUT

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kChunk = 64 * 1024;

int fail(const char* what, const char* name) {
  std::fprintf(stderr, "limit_b: %s %s: %s\n", what, name, std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: limit_b LISTING REPORT_BYTES OUTPUT\n");
    return 2;
  }
  const int listing = open(argv[1], O_RDONLY);
  if (listing < 0) return fail("cannot open", argv[1]);
  std::vector<char> bytes(kChunk, ' ');
  for (ssize_t got; (got = read(listing, bytes.data(), bytes.size())) != 0;) {
    if (got < 0) return fail("cannot read", argv[1]);
  }
  close(listing);
  const int output = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (output < 0) return fail("cannot create", argv[3]);
  unsigned long long left = std::strtoull(argv[2], nullptr, 10);
  while (left > 0) {
    const std::size_t size = static_cast<std::size_t>(std::min<unsigned long long>(left, kChunk));
    const ssize_t put = write(output, bytes.data(), size);
    if (put <= 0) return fail("cannot write", argv[3]);
    left -= static_cast<unsigned long long>(put);
  }
  if (close(output) != 0) return fail("cannot close", argv[3]);
  return 0;
}
