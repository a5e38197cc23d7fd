#pragma once
// The directory of an archive or a CD-ROM image, read by a library that knows its format:
// for each entry its path, size, time and whether it is a folder. Only headers are read,
// never the data of a file.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/files/file_system.h"

namespace merv {

struct ArchiveEntry {
  // As the archive stores it, '/' between folders: UTF-8 where the archive says what its
  // names are (a ZIP's UTF-8 flag, 7z, Joliet), else the stored bytes.
  std::string path;
  std::uint64_t size = 0;
  LocalTime time;  // all zero when the archive keeps none
  bool isFolder = false;
};

struct ArchiveListing {
  std::string format;  // the format as the reader names it: "ZIP", "ISO 9660", "7z" ...
  std::string damage;  // empty when the directory was read to its end; else what stopped it
};

// Which names of an ISO 9660 image are read: those of its Joliet or Rock Ridge extensions
// where it has them, or the plain level-1 names of its primary directory.
enum class ImageNames { Extended, Plain };

class ArchiveLister {
 public:
  virtual ~ArchiveLister() = default;
  // Reads the directory of the archive in `file`, giving each entry to `each` in the
  // archive's order; `each` returns false to stop early. A read error of the file raises its
  // failure once the library has let go of it.
  virtual ArchiveListing list(InputFile& file, ImageNames names,
                              const std::function<bool(const ArchiveEntry&)>& each) = 0;
};

// Where a machine's archive lister comes from: loaded at its first use, or nothing where the
// machine lacks what it needs.
class ArchiveSupport {
 public:
  virtual ~ArchiveSupport() = default;
  virtual ArchiveLister* lister() = 0;
};

}  // namespace merv
