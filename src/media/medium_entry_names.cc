#include "media/medium_entry_names.h"

#include <algorithm>

namespace merv {

namespace {
// TEMPORARY until the 8.3 rule of the media folder arrives.
bool fits83(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string_view::npos)
    return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) > ' ' && std::string_view("\"*+,/:;<=>?[\\]|").find(c) == std::string_view::npos;
  });
}
std::string upper(std::string_view name) {
  std::string result(name);
  for (char& c : result) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}
}  // namespace

MediumEntry entryNamed(std::string folder, std::string_view name) {
  MediumEntry entry;
  entry.folder = std::move(folder);
  if (fits83(name)) {
    entry.shortName = upper(name);
  } else {
    entry.longName = std::string(name);
  }
  return entry;
}

}  // namespace merv
