# The pairs "name|entry" of a report, one a line: from merv's report (-v form=merv: CR LF
# lines, the first entry from column 85 behind the line and its dot leader, each further one
# behind 84 blanks) or from the hash join's output (-v form=join: entries behind a tab).
BEGIN {
  if (form == "merv") RS = "\r\n"
  blanks = sprintf("%84s", "")
}
form == "join" {
  if (substr($0, 1, 1) == "\t") print name "|" substr($0, 2)
  else name = substr($0, 1, 12)
  next
}
length($0) >= 116 && substr($0, 85, 32) != "" {
  if (substr($0, 1, 84) != blanks) name = substr($0, 1, 12)
  print name "|" substr($0, 85, 32)
  next
}
{ name = substr($0, 1, 12) }
