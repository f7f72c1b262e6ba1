#pragma once
// A write to a pipe whose reader has gone ends the process by default
// (SIGPIPE), with no word to the user. A program that reports its own write
// failures turns that off, so the write fails (EPIPE) and is reported.
namespace velmora {

// From now on a write to a broken pipe fails instead of ending the process.
void MakeBrokenPipesWriteFailures();

}  // namespace velmora
