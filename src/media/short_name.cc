#include "media/short_name.h"

#include "bytes/file_name_layout.h"
#include "bytes/letter_case.h"

namespace merv {

namespace {

constexpr unsigned char kFirstPrintable = 33;  // a blank is no character of a stored name
constexpr unsigned char kDelete = 0x7F;
// The printable characters below 128 that DOS refuses in a name.
constexpr std::string_view kRefused = "\"*+,./:;<=>?[\\]|";

bool mayHold(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < kFirstPrintable || byte == kDelete) return false;
  return kRefused.find(c) == std::string_view::npos;
}

bool fitsPart(std::string_view part, std::size_t longest) {
  if (part.size() > longest) return false;
  for (char c : part) {
    if (!mayHold(c)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> dosShortName(std::string_view name) {
  const std::size_t point = name.find('.');
  const std::string_view base = name.substr(0, point);
  const std::string_view extension =
      point == std::string_view::npos ? std::string_view{} : name.substr(point + 1);
  // "NAME." and ".NAME" are no names DOS stores; neither is a second point.
  if (base.empty() || (point != std::string_view::npos && extension.empty())) return std::nullopt;
  if (!fitsPart(base, file_name::kNameCharacters) ||
      !fitsPart(extension, file_name::kExtensionCharacters)) {
    return std::nullopt;
  }
  return upperCased(name);
}

}  // namespace merv
