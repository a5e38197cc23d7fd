#pragma once
// An archive lister for tests, which is its own support: it gives the entries it was handed,
// for either set of image names, and the damage it was told to, whatever the file holds.

#include <string>
#include <vector>

#include "platform/archives/archive_lister.h"

namespace merv {

class FakeArchiveLister final : public ArchiveLister, public ArchiveSupport {
 public:
  ArchiveLister* lister() override { return this; }

  ArchiveListing listing;
  std::vector<ArchiveEntry> entries;       // the names of the archive, or an image's extended ones
  std::vector<ArchiveEntry> plainEntries;  // an image's level-1 names
  int listings = 0;                        // how often a directory was read

  ArchiveListing list(InputFile&, ImageNames names,
                      const std::function<bool(const ArchiveEntry&)>& each) override {
    ++listings;
    for (const ArchiveEntry& entry : names == ImageNames::Plain ? plainEntries : entries) {
      if (!each(entry)) break;
    }
    return listing;
  }
};

}  // namespace merv
