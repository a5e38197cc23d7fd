#pragma once
// A medium (a diskette image, a folder) read as a list: one entry a file, made from the
// medium's directory, never from a listing's text.

#include "media/medium_directory.h"
#include "tools/list_entries.h"

namespace merv {

// Gives each file of the medium that merv can look up to `entries`, in the medium's order,
// with its place on the medium (folder and long name) as its text; a file without an 8.3 name,
// or with one merv never looks up, is a skipped line of `notes`. Lines count the medium's
// entries from 1.
void readMediumEntries(const MediumDirectory& medium, const ListLineNotes& notes,
                       const ListEntrySink& entries);

}  // namespace merv
