# The hash join with merv's key rules, so that it finds what merv finds on the listing: the
# catalogue into three arrays, keyed by the first 12, 10 and 8 bytes of each record; each
# listing line looked up on its first 12 bytes, on 8 when the extension (bytes 10 to 12) is
# LBR or LQR, on 10 when its middle letter is Q. Lines that begin with a blank or "-" and
# empty lines are only printed. Each line is printed with its entries (the 32-byte key
# fields, one a line behind a tab).
#
#   mawk -f rule_join.awk CATALOG.DAT ARCHIVE.DIR
function add(table, key, field) {
  if (key in table) table[key] = table[key] "\n\t" field
  else table[key] = "\t" field
}
BEGIN { RS = "\r\n" }
NR == FNR {
  field = substr($0, 1, 32)
  add(byName, substr($0, 1, 8), field)
  add(byFirstLetter, substr($0, 1, 10), field)
  add(byFile, substr($0, 1, 12), field)
  next
}
{
  print
  first = substr($0, 1, 1)
  if (first == " " || first == "-" || first == "") next
  extension = substr($0, 10, 3)
  if (extension == "LBR" || extension == "LQR") {
    key = substr($0, 1, 8)
    if (key in byName) print byName[key]
  } else if (substr(extension, 2, 1) == "Q") {
    key = substr($0, 1, 10)
    if (key in byFirstLetter) print byFirstLetter[key]
  } else {
    key = substr($0, 1, 12)
    if (key in byFile) print byFile[key]
  }
}
