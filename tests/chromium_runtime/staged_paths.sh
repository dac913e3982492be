# Sourced by the tests that run duvrel.exe with the Chromium-backed runtime.
#
# Under Wine 8 the runtime's start of its companion (CreateProcessW of a Linux program, with the
# companion's path and the served folders on its command line) was seen to fail for some lengths
# of that command line ("cannot start the companion (error 3)", or the program's start failing
# with "Invalid handle"), so a test passed or failed with the folder the tree was cloned into.
# The tests therefore hand the runtime paths whose lengths do not depend on that folder: a link to
# the companion and a copy of the site inside the test's own temporary folder.
#   stage_companion_and_site DIR    sets $companion and $site to DIR/relay and DIR/site
stage_companion_and_site() {
  ln -s "$companion" "$1/relay"
  cp -r "$site" "$1/site"
  companion="$1/relay" site="$1/site"
}
