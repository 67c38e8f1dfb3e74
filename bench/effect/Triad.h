// The machine's memory bandwidth, measured the way STREAM's triad does: a[i] = b[i] + s x c[i]
// over arrays far larger than any cache, counting the 12 bytes each element reads and writes.
#pragma once

// Gigabytes per second with `threads` threads, each on its own slice, the best of a few passes.
double measureTriadGBps(unsigned threads);
