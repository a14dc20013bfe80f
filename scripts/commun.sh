# Sourced by the scripts that check what they build: what they share.

# echec MESSAGE: the script's name and MESSAGE on the error output, then ends
# the script with status 1.
echec() {
  echo "${0##*/} : $*" >&2
  exit 1
}
