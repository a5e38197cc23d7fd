/*
 * Lists an archive by calling libarchive through function pointers found at run time, turning each
 * header into an ArchiveEntry for the caller's function. The first call of lister() opens the
 * library and fills the table of pointers; if a required function is missing, it yields nothing
 * from then on. Each listing makes a new libarchive handle, registers formats and filters on it,
 * and connects it to the input through callbacks that share one Reading, which must therefore
 * outlive the handle.
 */
#include "platform/archives/libarchive_lister.h"

#include <dlfcn.h>
#include <locale.h>

#include <sys/types.h>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "platform/files/local_time.h"

namespace merv {

namespace {

// The few parts of libarchive's interface that listing needs, declared here so that building
// merv needs no development package. The values are those of libarchive 3's ABI.
struct archive;
struct archive_entry;
constexpr int kArchiveOk = 0;
constexpr int kArchiveEof = 1;
constexpr int kArchiveWarn = -20;
constexpr int kArchiveFatal = -30;
constexpr unsigned kFileTypeMask = 0170000;
constexpr unsigned kFolderType = 0040000;
constexpr int kFormatFamilyMask = 0xFF0000;

using ReadCallback = ssize_t (*)(archive*, void*, const void**);
using SeekCallback = std::int64_t (*)(archive*, void*, std::int64_t, int);
using SkipCallback = std::int64_t (*)(archive*, void*, std::int64_t);

// dlsym knows no types, so each signature must agree with the library's C declaration; the
// compiler cannot notice a mismatch. The pointers are good only while the library stays loaded.
struct Functions {
  archive* (*readNew)();
  int (*readFree)(archive*);
  int (*setOptions)(archive*, const char*);
  int (*setReadCallback)(archive*, ReadCallback);
  int (*setSeekCallback)(archive*, SeekCallback);
  int (*setSkipCallback)(archive*, SkipCallback);
  int (*setCallbackData)(archive*, void*);
  int (*open)(archive*);
  int (*nextHeader)(archive*, archive_entry**);
  int (*dataSkip)(archive*);
  const char* (*errorString)(archive*);
  int (*format)(archive*);
  const char* (*pathname)(archive_entry*);
  std::int64_t (*size)(archive_entry*);
  std::time_t (*mtime)(archive_entry*);
  int (*mtimeIsSet)(archive_entry*);
  unsigned (*filetype)(archive_entry*);
  // The formats merv reads, each registered on its own, and the compressions of a tar that
  // this libarchive has.
  std::vector<int (*)(archive*)> formats;
  std::vector<int (*)(archive*)> filters;
};

// The archive formats listed, by libarchive's registration functions.
constexpr const char* kFormatSupport[] = {
    "archive_read_support_format_zip",    "archive_read_support_format_lha",
    "archive_read_support_format_7zip",   "archive_read_support_format_rar",
    "archive_read_support_format_rar5",   "archive_read_support_format_cab",
    "archive_read_support_format_tar",    "archive_read_support_format_cpio",
    "archive_read_support_format_iso9660"};

// The compressions a tar may come in, each decoded by a library that libarchive links: none
// that libarchive would hand to an external program (lrzip, lzop, grzip ...), so that reading
// a directory never starts a process. A libarchive without one of them reads without it.
constexpr const char* kFilterSupport[] = {
    "archive_read_support_filter_gzip", "archive_read_support_filter_bzip2",
    "archive_read_support_filter_xz", "archive_read_support_filter_zstd"};

// libarchive's format families (its ARCHIVE_FORMAT_* values, without the variant) and the
// names --summary gives them.
struct FormatName {
  int family;
  const char* name;
};
constexpr FormatName kFormatNames[] = {
    {0x10000, "cpio"}, {0x30000, "tar"}, {0x40000, "ISO 9660"}, {0x50000, "ZIP"},  {0xB0000, "LHA"},
    {0xC0000, "CAB"},  {0xD0000, "RAR"}, {0xE0000, "7z"},       {0x100000, "RAR"},  // RAR 5
};

// The low 16 bits hold the variant and are masked off: 0x30001 becomes 0x30000, "tar". A format
// not in the table, or 0 for none yet, gives "archive", so the result is never empty.
std::string formatName(int format) {
  for (const FormatName& known : kFormatNames) {
    if ((format & kFormatFamilyMask) == known.family) return known.name;
  }
  return "archive";
}

template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

bool resolveAll(void* library, Functions& f) {
  bool all = resolve(library, "archive_read_new", f.readNew) &&
             resolve(library, "archive_read_free", f.readFree) &&
             resolve(library, "archive_read_set_options", f.setOptions) &&
             resolve(library, "archive_read_set_read_callback", f.setReadCallback) &&
             resolve(library, "archive_read_set_seek_callback", f.setSeekCallback) &&
             resolve(library, "archive_read_set_skip_callback", f.setSkipCallback) &&
             resolve(library, "archive_read_set_callback_data", f.setCallbackData) &&
             resolve(library, "archive_read_open1", f.open) &&
             resolve(library, "archive_read_next_header", f.nextHeader) &&
             resolve(library, "archive_read_data_skip", f.dataSkip) &&
             resolve(library, "archive_error_string", f.errorString) &&
             resolve(library, "archive_format", f.format) &&
             resolve(library, "archive_entry_pathname", f.pathname) &&
             resolve(library, "archive_entry_size", f.size) &&
             resolve(library, "archive_entry_mtime", f.mtime) &&
             resolve(library, "archive_entry_mtime_is_set", f.mtimeIsSet) &&
             resolve(library, "archive_entry_filetype", f.filetype);
  for (const char* name : kFormatSupport) {
    // Once a required function is missing, && skips the lookup and null goes into the list. The
    // list is used only when this returns true, and then it holds no null.
    int (*support)(archive*) = nullptr;
    all = all && resolve(library, name, support);
    f.formats.push_back(support);
  }
  for (const char* name : kFilterSupport) {
    int (*support)(archive*) = nullptr;
    if (resolve(library, name, support)) f.filters.push_back(support);
  }
  return all;
}

constexpr std::size_t kBlockSize = 64 * 1024;

// libarchive reads the file through these callbacks, which read through InputFile. A failure
// of a read is kept, not thrown through the library, and thrown once the library is done.
struct Reading {
  InputFile& file;
  std::uint64_t length;
  std::uint64_t position;
  std::vector<char> block;
  std::exception_ptr failure;

  static Reading& of(void* data) { return *static_cast<Reading*>(data); }

  static ssize_t read(archive*, void* data, const void** buffer) {
    Reading& reading = of(data);
    *buffer = reading.block.data();
    if (reading.position >= reading.length) return 0;
    try {
      std::size_t held = reading.file.readAt(reading.position, reading.block.data(), kBlockSize);
      reading.position += held;
      return static_cast<ssize_t>(held);
    } catch (...) {
      reading.failure = std::current_exception();
      return -1;
    }
  }

  static std::int64_t seek(archive*, void* data, std::int64_t offset, int whence) {
    Reading& reading = of(data);
    std::int64_t base = whence == SEEK_SET   ? 0
                        : whence == SEEK_CUR ? static_cast<std::int64_t>(reading.position)
                                             : static_cast<std::int64_t>(reading.length);
    // Both bounds are tested on the offset, so base + offset is computed only once it is known to
    // lie within 0 to length. With length 1000 and SEEK_END, offset -22 passes (-1000 to 0) and
    // gives 978; offset 1 is refused and the position stays.
    if (offset < -base || offset > static_cast<std::int64_t>(reading.length) - base) {
      return kArchiveFatal;
    }
    reading.position = static_cast<std::uint64_t>(base + offset);
    return static_cast<std::int64_t>(reading.position);
  }

  static std::int64_t skip(archive*, void* data, std::int64_t request) {
    Reading& reading = of(data);
    if (request <= 0) return 0;
    // The inner min keeps the unsigned subtraction from wrapping if the position is beyond the
    // length. At position 900 of 1000, a request for 500 skips 100, and the smaller count returned
    // tells libarchive how far it got.
    std::uint64_t left = reading.length - std::min(reading.position, reading.length);
    std::uint64_t skipped = std::min<std::uint64_t>(static_cast<std::uint64_t>(request), left);
    reading.position += skipped;
    return static_cast<std::int64_t>(skipped);
  }
};

// Names come to merv as UTF-8 where the archive says what they are (a ZIP's UTF-8 flag, 7z,
// Joliet), else as the bytes the archive stores: the thread's locale is C.UTF-8 while the
// library works, and put back after.
class Utf8Locale {
 public:
  Utf8Locale() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
    // uselocale changes this thread alone and returns what was in force. Without a C.UTF-8 locale
    // nothing is switched, and the destructor has nothing to undo.
    if (utf8_ != static_cast<locale_t>(nullptr)) before_ = uselocale(utf8_);
  }
  ~Utf8Locale() {
    if (utf8_ == static_cast<locale_t>(nullptr)) return;
    // The old locale goes back first: a locale must not be freed while a thread still uses it.
    uselocale(before_);
    freelocale(utf8_);
  }
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

 private:
  locale_t utf8_;
  locale_t before_ = static_cast<locale_t>(nullptr);
};

// Owns the library handle: the pointers in f_ lead into the loaded library, so it is closed only
// when the lister itself goes. Copying is forbidden because each copy would close the same handle
// again.
class Libarchive final : public ArchiveLister {
 public:
  Libarchive(void* library, Functions functions) : library_(library), f_(std::move(functions)) {}
  ~Libarchive() override { dlclose(library_); }
  Libarchive(const Libarchive&) = delete;
  Libarchive& operator=(const Libarchive&) = delete;

  ArchiveListing list(InputFile& file, ImageNames names,
                      const std::function<bool(const ArchiveEntry&)>& each) override {
    Utf8Locale locale;
    // Declared before the handle and so destroyed after it, as the handle keeps a pointer to this
    // object for its callbacks. The locale comes earlier still and covers the freeing too.
    Reading reading{file, file.length(), 0, std::vector<char>(kBlockSize), nullptr};
    // Freed however the listing ends, an exception of `each` included.
    std::unique_ptr<archive, int (*)(archive*)> handle(f_.readNew(), f_.readFree);
    if (handle == nullptr) throw std::bad_alloc();
    ArchiveListing listing = listOpened(handle.get(), reading, names, each);
    handle.reset();
    // A failed read may also reach listOpened as a libarchive error and fill in damage; rethrowing
    // here makes the file's own failure win over that text.
    if (reading.failure) std::rethrow_exception(reading.failure);
    return listing;
  }

 private:
  ArchiveListing listOpened(archive* handle, Reading& reading, ImageNames names,
                            const std::function<bool(const ArchiveEntry&)>& each) {
    for (auto support : f_.formats) support(handle);
    for (auto support : f_.filters) support(handle);
    // Options are addressed to a format by name, so the formats must be registered first; the !
    // switches an extension off.
    if (names == ImageNames::Plain) f_.setOptions(handle, "iso9660:!joliet,iso9660:!rockridge");
    f_.setReadCallback(handle, &Reading::read);
    f_.setSeekCallback(handle, &Reading::seek);
    f_.setSkipCallback(handle, &Reading::skip);
    f_.setCallbackData(handle, &reading);
    ArchiveListing listing;
    if (f_.open(handle) != kArchiveOk) {
      listing.format = "archive";
      listing.damage = errorOf(handle);
      return listing;
    }
    archive_entry* header = nullptr;
    while (true) {
      const int result = f_.nextHeader(handle, &header);
      // libarchive settles the format while reading a header, so it is asked for after the first
      // nextHeader, whatever that returned. Since formatName never gives an empty string, later
      // rounds skip this.
      if (listing.format.empty()) listing.format = formatName(f_.format(handle));
      if (result == kArchiveEof) return listing;
      // A warning still comes with a usable header, so the entry is listed. Any remaining code
      // ends the listing, after the entries before it were already handed out.
      if (result != kArchiveOk && result != kArchiveWarn) {
        listing.damage = errorOf(handle);
        return listing;
      }
      if (!each(entryOf(header))) return listing;
      if (f_.dataSkip(handle) == kArchiveFatal) {
        listing.damage = errorOf(handle);
        return listing;
      }
    }
  }

  ArchiveEntry entryOf(archive_entry* header) const {
    ArchiveEntry entry;
    const char* path = f_.pathname(header);
    entry.path = path == nullptr ? "" : path;
    const std::int64_t size = f_.size(header);
    entry.size = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    if (f_.mtimeIsSet(header)) entry.time = localTimeOf(f_.mtime(header));
    // The mask leaves only the type bits of a mode: 0040755 becomes 0040000, a folder.
    entry.isFolder = (f_.filetype(header) & kFileTypeMask) == kFolderType;
    return entry;
  }

  // Never returns an empty string, because an empty damage means that nothing went wrong. The copy
  // also outlives the handle, which owns the message.
  std::string errorOf(archive* handle) const {
    const char* text = f_.errorString(handle);
    return text == nullptr || *text == '\0' ? "the archive cannot be read" : text;
  }

  void* library_;
  Functions f_;
};

}  // namespace

ArchiveLibrary::ArchiveLibrary() : fileName_(kArchiveLibraryFile) {}

ArchiveLibrary::~ArchiveLibrary() = default;

ArchiveLister* ArchiveLibrary::lister() {
  if (tried_) return lister_.get();
  // Set before the attempt, so a failure is remembered too: later calls return the null lister_
  // without looking again.
  tried_ = true;
  // RTLD_NOW binds the library's symbols now, so one that cannot be bound makes dlopen fail here
  // instead of ending a listing midway; RTLD_LOCAL keeps its names out of libraries loaded later.
  void* library = dlopen(fileName_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  Functions functions{};
  if (!resolveAll(library, functions)) {
    dlclose(library);
    return nullptr;
  }
  lister_ = std::make_unique<Libarchive>(library, std::move(functions));
  return lister_.get();
}

}  // namespace merv
