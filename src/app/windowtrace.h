#pragma once

namespace tavik {

class Link;

// The wire trace of the utility, for a bug report: TAVIK_TRACE=FILE appends every byte on the
// serial line to FILE (link/wiretrace.h). Opened before any window: a file that cannot be opened
// or written (a missing folder, /dev/full, a FIFO that no program reads) is told on standard
// error and the utility runs without a trace. A line that cannot be written later (the disk
// filled up) is told once, in a message box (on standard error while no window is up), and the
// trace ends there; the exchange goes on.
void traceFromEnvironment(Link &link);

} // namespace tavik
