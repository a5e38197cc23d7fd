#pragma once
// The process made ready before anything else: a closed standard descriptor (0, 1 or 2) is
// opened on /dev/null, so that no file the run opens takes its place; the signal handlers are
// installed; the memory reserve is taken.

namespace merv {

// merv. False, after one line on standard error, when the process cannot run.
bool startProcess();
// merv-catalogue: the descriptors, the signal handlers and the reserve as for merv, SIGINT
// ending the work as SIGTERM does (the tool asks nothing). False as startProcess.
bool startToolProcess();

}  // namespace merv
