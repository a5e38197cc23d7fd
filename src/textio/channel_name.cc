/*
 * Sorts a channel name by its colon: none means a disk file, one character before it a drive, and
 * more a device looked up in a table. nameProblem follows the same branches to put a refusal into
 * words, so the two must change together.
 */
#include "textio/channel_name.h"

#include <algorithm>
#include <array>

#include "bytes/file_name_layout.h"
#include "bytes/letter_case.h"

namespace merv {

namespace {
constexpr unsigned char kFirstPrintable = 32;
constexpr std::size_t kLongestBaseName = file_name::kNameCharacters;

struct Device {
  std::string_view name;
  ChannelName::Kind kind;
  int printer;
};

constexpr std::array<Device, 8> kDevices{{
    {"KYBD", ChannelName::Kind::Keyboard, 0},
    {"SCRN", ChannelName::Kind::Screen, 0},
    {"CAS1", ChannelName::Kind::Unavailable, 0},
    {"COM1", ChannelName::Kind::Unavailable, 0},
    {"COM2", ChannelName::Kind::Unavailable, 0},
    {"LPT1", ChannelName::Kind::Printer, 1},
    {"LPT2", ChannelName::Kind::Printer, 2},
    {"LPT3", ChannelName::Kind::Printer, 3},
}};

// The cast matters where char is signed: a byte above 127 would be negative and count as a control
// character.
bool isControl(char c) { return static_cast<unsigned char>(c) < kFirstPrintable; }

// The rule a disk file's name breaks, or nothing for an acceptable name.
std::string_view fileNameProblem(std::string_view path) {
  if (std::ranges::any_of(path, isControl)) return "a character below 32";
  // Without a "/" rfind gives npos, and adding 1 wraps it to 0, so the whole path is the last
  // part.
  std::string_view lastPart = path.substr(path.rfind('/') + 1);
  std::size_t dot = lastPart.find('.');
  if (lastPart.empty()) return "no file name after the folder or drive";
  if (dot == 0) return "a point at the start of its last part";
  // The dot's index is the length before it: "ABCDEFGHI.TXT" has 9 and is refused.
  if (dot != std::string_view::npos && dot > kLongestBaseName) {
    return "more than eight characters before the point in its last part";
  }
  return {};
}

const ChannelName kBadName{ChannelName::Kind::BadName, 0, {}};

ChannelName diskFile(std::string_view path) {
  if (!fileNameProblem(path).empty()) return kBadName;
  return {ChannelName::Kind::DiskFile, 0, std::string(path)};
}
}  // namespace

ChannelName parseChannelName(std::string_view name) {
  std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return diskFile(name);
  std::string_view prefix = name.substr(0, colon);
  // Any single character counts as a drive and is dropped: "B:UP.DIR" gives the path "UP.DIR".
  if (prefix.size() == 1) return diskFile(name.substr(colon + 1));
  for (const Device& device : kDevices) {
    // Whatever follows the colon of a device is ignored.
    if (equalIgnoringCase(prefix, device.name)) return {device.kind, device.printer, {}};
  }
  return kBadName;
}

std::string nameProblem(std::string_view name) {
  std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return std::string(fileNameProblem(name));
  std::string_view prefix = name.substr(0, colon);
  if (prefix.size() == 1) return std::string(fileNameProblem(name.substr(colon + 1)));
  // A known device breaks no rule, so the text is empty.
  if (parseChannelName(name).kind != ChannelName::Kind::BadName) return {};
  return "\"" + std::string(prefix) + ":\" is neither a drive letter nor a device";
}

}  // namespace merv
