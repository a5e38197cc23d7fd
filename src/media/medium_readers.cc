#include "media/medium_readers.h"

#include <array>
#include <string>

#include "media/fat_volume.h"

namespace merv {

namespace {

constexpr std::array kReaders{
    MediumReader{&looksLikeFatVolume, &readFatVolume},
};

std::string headOf(InputFile& file) {
  std::string head(kMediumHeadBytes, '\0');
  head.resize(file.readAt(0, head.data(), head.size()));
  return head;
}

}  // namespace

std::span<const MediumReader> mediumReaders() { return kReaders; }

std::optional<MediumDirectory> readMedium(InputFile& file) {
  const std::string head = headOf(file);
  for (const MediumReader& reader : mediumReaders()) {
    if (!reader.recognises(head)) continue;
    if (std::optional<MediumDirectory> medium = reader.read(file)) return medium;
  }
  return std::nullopt;
}

}  // namespace merv
