#pragma once
// The files the diskette-image tests copy onto their images, and the list of the catalogue
// they are checked against.

#include <string>

#include "support/process.h"

namespace merv::testing {

// The catalogue, as a list: ALERT.BAS twice, BRICKS.BAS and PXFILE.CPP once.
inline const std::string kDisketteList =
    "ALERT.BAS    QBasic source 98 Q\n"
    "ALERT.BAS    backup copy, disk B\n"
    "BRICKS.BAS   wall game\n"
    "PXFILE.CPP   C++ source 95 W\n";

// The files to copy (ALERT.BAS of 1122 bytes, a lower-case name, a long name ...) and
// list.txt holding `list`.
inline void writeDisketteFiles(const TemporaryDirectory& dir,
                               const std::string& list = kDisketteList) {
  dir.write("ALERT.BAS", std::string(1122, 'x'));
  dir.write("PXFILE.CPP", "int main() {}\n");
  dir.write("SPACEWAR.EXE", std::string(4000, 'x'));
  dir.write("readme.txt", "read me\n");
  dir.write("Lower case long name.txt", "long\n");
  dir.write("BRICKS.BAS", "10 PRINT\n");
  dir.write("list.txt", list);
}

}  // namespace merv::testing
