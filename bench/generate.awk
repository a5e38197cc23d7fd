# Generates the archive workload of the benchmark, the same bytes for the same seed on every
# awk: a catalogue of 32767 records of `record` bytes in key order (each a 32-byte key field,
# blanks up to the record's last two bytes and CR LF), a listing of DOS directory lines of which
# half name a catalogued file (a tenth of those a file on two or three records), merv.par, and
# the answers of a batch run.
#
# About one line in fifty names a file whose extension takes one of the key rules: LBR or LQR
# (looked up on the name alone) or one with a middle Q (on the name and the extension's first
# letter); the catalogue holds such files too, beside files of the same name of 4 to 8
# characters.
#
#   awk -v seed=1 -v lines=200000 -v record=34 -v dir=DIR -f generate.awk
#
# The random numbers come from the Park-Miller generator, exact in the doubles of any awk.

function random(n) {
  state = (state * 48271) % 2147483647
  return int(state / 2147483647 * n)
}

# A name of 1 to 8 characters from the first table, an extension of 0 to 3 from the second
# (no Q: the extensions that take a key rule are made on purpose).
function randomName(    count, name, i) {
  count = 1 + random(8)
  name = ""
  for (i = 0; i < count; ++i) name = name substr(nameCharacters, 1 + random(36), 1)
  return name
}

function randomExtension(    count, extension, i) {
  count = random(4)
  extension = ""
  for (i = 0; i < count; ++i) extension = extension substr(extensionCharacters, 1 + random(35), 1)
  return extension
}

# A name of 4 to 8 characters, for the files with a key rule: looked up on the name alone, a
# short name would stand for many files.
function ruleName(    name) {
  do name = randomName(); while (length(name) < 4)
  return name
}

function randomCharacter(characters) {
  return substr(characters, 1 + random(length(characters)), 1)
}

# LBR, LQR, or a middle Q between two other characters.
function ruleExtension(    kind) {
  kind = random(3)
  if (kind == 0) return "LBR"
  if (kind == 1) return "LQR"
  return randomCharacter(extensionCharacters) "Q" randomCharacter(extensionCharacters)
}

function pad(text, width) {
  return substr(text "                                ", 1, width)
}

function fileKey(name, extension) {
  return pad(name, 8) " " pad(extension, 3)
}

function dosLine(key,    size, month, day, year, hour, minute) {
  size = 1 + random(999999)
  month = 1 + random(12)
  day = 1 + random(28)
  year = 80 + random(20)
  hour = 1 + random(12)
  minute = random(60)
  return sprintf("%s %7d %2d-%02d-%02d  %2d:%02d%s", key, size, month, day, year, hour, minute,
                 random(2) ? "a" : "p")
}

# Files of `key`: one record, or for a tenth of the keys two or three.
function addFile(key,    n, i) {
  n = random(10) == 0 ? 2 + random(2) : 1
  if (held + n > records) n = records - held
  copies[key] = n
  if (n > 1) multiple[++multipleCount] = key
  else single[++singleCount] = key
  for (i = 1; i <= n; ++i) {
    keys[++held] = key sprintf(" %-6s copy %d of %d", "V" (1 + random(99)), i, n)
  }
}

# A bottom-up merge sort of a[1..n], comparing as strings (bytes, in the C locale).
function mergeSort(a, n,    width, i, left, right, end, k, l, r, tmp) {
  for (width = 1; width < n; width *= 2) {
    for (i = 1; i <= n; i += 2 * width) {
      left = i; right = i + width; end = i + 2 * width
      if (right > n + 1) right = n + 1
      if (end > n + 1) end = n + 1
      l = left; r = right
      for (k = left; k < end; ++k) {
        if (l < right && (r >= end || a[l] <= a[r])) tmp[k] = a[l++]
        else tmp[k] = a[r++]
      }
    }
    for (k = 1; k <= n; ++k) a[k] = tmp[k]
  }
}

BEGIN {
  if (seed == "") seed = 1
  if (lines == "") lines = 200000
  if (record == "") record = 34
  if (dir == "") dir = "."
  records = 32767
  state = seed % 2147483646 + 1
  nameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
  extensionCharacters = "ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789"

  # Distinct file names (the 12-byte key layout). One in fifty of those of 4 characters or
  # more also gets a file whose extension takes a key rule, under the same name.
  held = 0
  while (held < records) {
    name = randomName()
    key = fileKey(name, randomExtension())
    if (key in copies) continue
    addFile(key)
    if (length(name) < 4 || random(50) != 0 || held == records) continue
    key = fileKey(name, ruleExtension())
    if (key in copies) continue
    addFile(key)
    ruled[++ruledCount] = key
  }
  mergeSort(keys, records)
  catalogue = dir "/CATALOG.DAT"
  filler = sprintf("%" (record - 2) "s", "")
  for (i = 1; i <= records; ++i) {
    printf "%s\r\n", substr(pad(keys[i], 32) filler, 1, record - 2) > catalogue
  }
  close(catalogue)

  listing = dir "/ARCHIVE.DIR"
  printf "\r\n Volume in drive A is ARCHIVE\r\n Directory of  A:\\\r\n\r\n" > listing
  for (i = 1; i <= lines; ++i) {
    if (random(50) == 0) {
      # A file with a key rule: one the catalogue holds, or a new name.
      if (random(2) == 0) key = ruled[1 + random(ruledCount)]
      else key = fileKey(ruleName(), ruleExtension())
    } else if (random(2) == 0) {
      key = random(10) == 0 ? multiple[1 + random(multipleCount)] : single[1 + random(singleCount)]
    } else {
      do key = fileKey(randomName(), randomExtension()); while (key in copies)
    }
    printf "%s\r\n", dosLine(key) > listing
  }
  printf "%9d File(s)   1024 bytes free\r\n", lines > listing
  close(listing)

  printf "%d,32,80\r\nCATALOG.DAT\r\nREPORT.TXT\r\n", record > (dir "/merv.par")
  printf "\"Archive check\"\r\n\"End of the archive check\"\r\n" > (dir "/merv.par")
  close(dir "/merv.par")
  # The catalogue and the report by their defaults, the listing, 12 characters, then stop.
  printf "\n\nARCHIVE.DIR\n12\n\n" > (dir "/answers")
  close(dir "/answers")
}
