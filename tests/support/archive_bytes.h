#pragma once
// Archives written from their documented layouts, for the tests of the readers: ARC member
// chains, CP/M LBR libraries and LHA archives in the stored -lh0- form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merv::testing {

inline void putLittleEndian(std::string& bytes, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The CRC of ARC and LHA (polynomial A001h, reflected, starting at 0).
inline std::uint16_t crc16(const std::string& bytes) {
  std::uint16_t crc = 0;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

inline std::uint16_t dosDate(int year, int month, int day) {
  return static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day);
}
inline std::uint16_t dosTime(int hour, int minute, int second) {
  return static_cast<std::uint16_t>(hour << 11 | minute << 5 | second / 2);
}

struct ArchivedFile {
  std::string name;
  std::string data;
  std::uint16_t date = dosDate(1989, 6, 30);
  std::uint16_t time = dosTime(12, 34, 56);
};

// One ARC member stored as it is (method 2; method 1 has the old, shorter header).
inline std::string arcMember(const ArchivedFile& file, int method = 2) {
  std::string bytes{'\x1A', static_cast<char>(method)};
  std::string name = file.name.substr(0, 12);
  name.resize(13, '\0');
  bytes += name;
  putLittleEndian(bytes, file.data.size(), 4);
  putLittleEndian(bytes, file.date, 2);
  putLittleEndian(bytes, file.time, 2);
  putLittleEndian(bytes, crc16(file.data), 2);
  if (method != 1) putLittleEndian(bytes, file.data.size(), 4);
  return bytes + file.data;
}
inline const std::string kArcEnd{'\x1A', '\0'};

inline std::string arcArchive(const std::vector<ArchivedFile>& files) {
  std::string bytes;
  for (const ArchivedFile& file : files) bytes += arcMember(file);
  return bytes + kArcEnd;
}

// One 32-byte LBR directory entry.
struct LbrEntry {
  int status = 0;  // 00h in use, FEh deleted, FFh unused
  std::string name, type;
  std::uint16_t index = 0, sectors = 0;
  std::uint16_t changeDay = 0, changeTime = 0;
  int unusedBytes = 0;
};

inline std::string lbrEntry(const LbrEntry& entry) {
  std::string bytes(1, static_cast<char>(entry.status));
  std::string name = entry.name, type = entry.type;
  name.resize(8, ' ');
  type.resize(3, ' ');
  bytes += name + type;
  putLittleEndian(bytes, entry.index, 2);
  putLittleEndian(bytes, entry.sectors, 2);
  putLittleEndian(bytes, 0, 2);                // CRC: none
  putLittleEndian(bytes, entry.changeDay, 2);  // created
  putLittleEndian(bytes, entry.changeDay, 2);  // changed
  putLittleEndian(bytes, entry.changeTime, 2);
  putLittleEndian(bytes, entry.changeTime, 2);
  bytes.push_back(static_cast<char>(entry.unusedBytes));
  bytes.append(5, '\0');
  return bytes;
}

// A library of these files ("NAME.TYP"), its directory `directorySectors` long, each member
// padded to whole sectors of 128 bytes with 1Ah.
inline std::string lbrLibrary(const std::vector<ArchivedFile>& files, int directorySectors = 1,
                              std::uint16_t day = 4018) {
  std::string directory =
      lbrEntry({0, "", "", 0, static_cast<std::uint16_t>(directorySectors), 0, 0, 0});
  std::string members;
  std::uint16_t sector = static_cast<std::uint16_t>(directorySectors);
  for (const ArchivedFile& file : files) {
    const std::size_t dot = file.name.find('.');
    const std::uint16_t sectors = static_cast<std::uint16_t>((file.data.size() + 127) / 128);
    const int unused = static_cast<int>(sectors * 128 - file.data.size());
    directory += lbrEntry({0, file.name.substr(0, dot),
                           dot == std::string::npos ? "" : file.name.substr(dot + 1), sector,
                           sectors, day, file.time, unused});
    std::string data = file.data;
    data.resize(sectors * 128u, '\x1A');
    members += data;
    sector = static_cast<std::uint16_t>(sector + sectors);
  }
  const std::size_t directoryBytes = static_cast<std::size_t>(directorySectors) * 128;
  while (directory.size() < directoryBytes) directory += lbrEntry({0xFF, "", "", 0, 0, 0, 0, 0});
  return directory + members;
}

// An LHA archive of stored (-lh0-) members with level-0 headers.
inline std::string lzhArchive(const std::vector<ArchivedFile>& files) {
  std::string bytes;
  for (const ArchivedFile& file : files) {
    std::string header = "-lh0-";
    putLittleEndian(header, file.data.size(), 4);
    putLittleEndian(header, file.data.size(), 4);
    putLittleEndian(header, file.time, 2);
    putLittleEndian(header, file.date, 2);
    header.push_back('\x20');  // attribute: archive
    header.push_back('\0');    // header level 0
    header.push_back(static_cast<char>(file.name.size()));
    header += file.name;
    putLittleEndian(header, crc16(file.data), 2);
    unsigned sum = 0;
    for (unsigned char byte : header) sum += byte;
    bytes.push_back(static_cast<char>(header.size()));
    bytes.push_back(static_cast<char>(sum & 0xFF));
    bytes += header + file.data;
  }
  return bytes + std::string(1, '\0');
}

}  // namespace merv::testing

namespace merv::testing {

// The CRC-32 of ZIP and 7z.
inline std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
  }
  return ~crc;
}

// A 7z archive whose encoded header says it unpacks to `unpackSize` bytes: the first coder's
// unpack size replaced, the start header's size and CRCs made to match. Nothing when the
// archive's header is not encoded.
inline std::optional<std::string> sevenZipWithHeaderSize(const std::string& archive,
                                                         std::uint64_t unpackSize) {
  constexpr std::size_t kStartHeader = 32;
  auto word = [&](std::size_t at, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
      value = value << 8 | static_cast<unsigned char>(archive[at + i]);
    return value;
  };
  const std::uint64_t offset = word(12, 8), size = word(20, 8);
  if (archive.size() < kStartHeader + offset + size) return std::nullopt;
  std::string header = archive.substr(kStartHeader + offset, size);
  const std::size_t sizes = header.find('\x0C');  // the coders' unpack sizes
  if (header.empty() || header[0] != '\x17' || sizes == std::string::npos) return std::nullopt;
  std::size_t length = 1;  // a NUMBER: as many more bytes as its first byte has leading ones
  for (unsigned char first = static_cast<unsigned char>(header[sizes + 1]); first & 0x80;
       first = static_cast<unsigned char>(first << 1)) {
    ++length;
  }
  std::string number = "\xFF";
  putLittleEndian(number, unpackSize, 8);
  header.replace(sizes + 1, length, number);
  std::string start = archive.substr(0, 12);
  putLittleEndian(start, offset, 8);
  putLittleEndian(start, header.size(), 8);
  putLittleEndian(start, crc32(header), 4);
  start.replace(8, 4, std::string(4, '\0'));
  std::string crc;
  putLittleEndian(crc, crc32(std::string_view(start).substr(12)), 4);
  start.replace(8, 4, crc);
  return start + archive.substr(kStartHeader, offset) + header;
}

// A ZIP archive of stored members, whatever their names hold (control bytes, "..").
inline std::string zipArchive(const std::vector<ArchivedFile>& files) {
  std::string local, central;
  for (const ArchivedFile& file : files) {
    auto common = [&](std::string& bytes) {
      putLittleEndian(bytes, 10, 2);  // version needed
      putLittleEndian(bytes, 0, 2);   // flags
      putLittleEndian(bytes, 0, 2);   // stored
      putLittleEndian(bytes, file.time, 2);
      putLittleEndian(bytes, file.date, 2);
      putLittleEndian(bytes, crc32(file.data), 4);
      putLittleEndian(bytes, file.data.size(), 4);
      putLittleEndian(bytes, file.data.size(), 4);
      putLittleEndian(bytes, file.name.size(), 2);
      putLittleEndian(bytes, 0, 2);  // extra field
    };
    std::string entry = "PK\x01\x02";
    putLittleEndian(entry, 20, 2);  // made by
    common(entry);
    putLittleEndian(entry, 0, 2);  // comment
    putLittleEndian(entry, 0, 2);  // disk
    putLittleEndian(entry, 0, 2);  // internal attributes
    putLittleEndian(entry, 0, 4);  // external attributes
    putLittleEndian(entry, local.size(), 4);
    central += entry + file.name;
    local += "PK\x03\x04";
    common(local);
    local += file.name + file.data;
  }
  std::string end = "PK\x05\x06";
  putLittleEndian(end, 0, 4);
  putLittleEndian(end, files.size(), 2);
  putLittleEndian(end, files.size(), 2);
  putLittleEndian(end, central.size(), 4);
  putLittleEndian(end, local.size(), 4);
  putLittleEndian(end, 0, 2);
  return local + central + end;
}

}  // namespace merv::testing

namespace merv::testing {

// A cabinet of one folder of stored (uncompressed) files, in one data block.
inline std::string cabArchive(const std::vector<ArchivedFile>& files) {
  constexpr std::size_t kHeaderSize = 36, kFolderSize = 8;
  std::string entries, data;
  for (const ArchivedFile& file : files) {
    putLittleEndian(entries, file.data.size(), 4);
    putLittleEndian(entries, data.size(), 4);  // offset in the folder
    putLittleEndian(entries, 0, 2);            // folder 0
    putLittleEndian(entries, file.date, 2);
    putLittleEndian(entries, file.time, 2);
    putLittleEndian(entries, 0x20, 2);  // attributes: archive
    entries += file.name + std::string(1, '\0');
    data += file.data;
  }
  const std::size_t dataAt = kHeaderSize + kFolderSize + entries.size();
  std::string block;
  putLittleEndian(block, 0, 4);  // no checksum
  putLittleEndian(block, data.size(), 2);
  putLittleEndian(block, data.size(), 2);
  block += data;
  std::string cab = "MSCF";
  putLittleEndian(cab, 0, 4);
  putLittleEndian(cab, dataAt + block.size(), 4);
  putLittleEndian(cab, 0, 4);
  putLittleEndian(cab, kHeaderSize + kFolderSize, 4);  // the first file entry
  putLittleEndian(cab, 0, 4);
  cab += std::string{'\x03', '\x01'};  // version 1.3
  putLittleEndian(cab, 1, 2);          // folders
  putLittleEndian(cab, files.size(), 2);
  putLittleEndian(cab, 0, 2);  // flags
  putLittleEndian(cab, 0x1234, 2);
  putLittleEndian(cab, 0, 2);
  putLittleEndian(cab, dataAt, 4);  // the folder's first data block
  putLittleEndian(cab, 1, 2);       // one block
  putLittleEndian(cab, 0, 2);       // stored
  return cab + entries + block;
}

}  // namespace merv::testing

namespace merv::testing {

// A RAR archive (the format of RAR 2.9 to 4) of stored members; '\' between folders.
inline std::string rarArchive(const std::vector<ArchivedFile>& files) {
  auto block = [](int type, int flags, const std::string& fields) {
    std::string header{static_cast<char>(type)};
    putLittleEndian(header, flags, 2);
    putLittleEndian(header, 2 + header.size() + 2 + fields.size(), 2);
    header += fields;
    std::string bytes;
    putLittleEndian(bytes, crc32(header) & 0xFFFF, 2);
    return bytes + header;
  };
  constexpr int kLongBlock = 0x8000;
  std::string rar = std::string("Rar!\x1A\x07", 6) + std::string(1, '\0');
  rar += block(0x73, 0, std::string(6, '\0'));  // the archive header
  for (const ArchivedFile& file : files) {
    std::string fields;
    putLittleEndian(fields, file.data.size(), 4);  // packed
    putLittleEndian(fields, file.data.size(), 4);  // unpacked
    fields.push_back('\0');                        // made on DOS
    putLittleEndian(fields, crc32(file.data), 4);
    putLittleEndian(fields, file.time, 2);
    putLittleEndian(fields, file.date, 2);
    fields.push_back(20);    // version 2.0 unpacks it
    fields.push_back(0x30);  // stored
    putLittleEndian(fields, file.name.size(), 2);
    putLittleEndian(fields, 0x20, 4);  // attributes: archive
    rar += block(0x74, kLongBlock, fields + file.name) + file.data;
  }
  return rar + block(0x7B, 0x4000, "");
}

}  // namespace merv::testing
