# The Unix way of the same job: the catalogue into an array keyed by the first 12 bytes of
# each record, then the listing streamed past it, each line printed with its entries (the
# 32-byte key fields, one a line behind a tab).
#
#   mawk -f hash_join.awk CATALOG.DAT ARCHIVE.DIR
BEGIN { RS = "\r\n" }
NR == FNR {
  key = substr($0, 1, 12)
  if (key in entries) entries[key] = entries[key] "\n\t" substr($0, 1, 32)
  else entries[key] = "\t" substr($0, 1, 32)
  next
}
{
  print
  key = substr($0, 1, 12)
  if (key in entries) print entries[key]
}
