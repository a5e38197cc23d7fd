#include "media/medium_readers.h"

#include <array>
#include <string>

#include "failure/failure.h"
#include "media/fat_volume.h"

namespace merv {

namespace {

constexpr std::array kReaders{
    MediumReader{&looksLikeFatVolume, &readFatVolume},
};

// The file's first bytes; nothing when they cannot be read, so that such a file is read,
// and fails, as a listing would.
std::optional<std::string> headOf(InputFile& file) {
  std::string head(kMediumHeadBytes, '\0');
  try {
    head.resize(file.readAt(0, head.data(), head.size()));
  } catch (const Failure&) {
    return std::nullopt;
  }
  return head;
}

}  // namespace

std::span<const MediumReader> mediumReaders() { return kReaders; }

std::optional<MediumDirectory> readMedium(InputFile& file) {
  const std::optional<std::string> head = headOf(file);
  if (!head) return std::nullopt;
  for (const MediumReader& reader : mediumReaders()) {
    if (!reader.recognises(*head)) continue;
    if (std::optional<MediumDirectory> medium = reader.read(file)) return medium;
  }
  return std::nullopt;
}

}  // namespace merv
