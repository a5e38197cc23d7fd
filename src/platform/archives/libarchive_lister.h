#pragma once
// The archive lister of libarchive, loaded at run time: merv links nothing of it, so that a
// run that reads no archive costs no more to start, and a machine without the library still
// runs every listing that is not an archive.

#include <memory>
#include <string>

#include "platform/archives/archive_lister.h"

namespace merv {

// The package that holds the library, named where it is missing, and the library's file.
inline constexpr const char* kArchiveLibraryPackage = "libarchive13";
inline constexpr const char* kArchiveLibraryFile = "libarchive.so.13";

// The library is looked for at the first archive, and only once.
class ArchiveLibrary final : public ArchiveSupport {
 public:
  // The library file to load: the system's libarchive, or another that a test names.
  ArchiveLibrary();
  explicit ArchiveLibrary(std::string fileName) : fileName_(std::move(fileName)) {}
  ~ArchiveLibrary() override;
  ArchiveLibrary(const ArchiveLibrary&) = delete;
  ArchiveLibrary& operator=(const ArchiveLibrary&) = delete;

  // The lister, or nothing when the library cannot be loaded here.
  ArchiveLister* lister() override;

 private:
  std::string fileName_;
  bool tried_ = false;
  std::unique_ptr<ArchiveLister> lister_;
};

}  // namespace merv
