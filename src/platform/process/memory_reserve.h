#pragma once
// Memory kept in reserve for the end of a run that ran out of it. The first allocation that fails
// still fails (std::bad_alloc), but it gives the reserve back first, so that the exception can
// be made, the failure report written and every channel closed.

#include <string_view>

namespace merv::memory {

// Takes the reserve and installs the handler that gives it back. False when not even the
// reserve can be had: too little memory for the program to run.
bool holdReserve();

// Memory freed is kept for the allocations after it, not given back to the system: blocks
// of any size a run takes (the catalogue's cache, the line workers' batches) come from the
// heap, whose top is never cut back. A run is short, and giving a block back and taking it
// again costs system calls and page faults each time.
void keepFreedMemory();

// "merv: out of memory" on standard error, as one line, without allocating; another program
// of merv's names itself.
void reportOutOfMemory(std::string_view program = "merv");

}  // namespace merv::memory
