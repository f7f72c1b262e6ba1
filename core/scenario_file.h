#pragma once
// Scenario files: plain text, CR LF line breaks, bytes kept as they are.
#include <string>

#include "base/atomic_file.h"
#include "base/memory_budget.h"

namespace velmora {

// The file's bytes with every CR LF, lone CR and lone LF made CR LF, cut before
// the first zero byte. Throws Failure(OpenFailureText) when it cannot be
// opened, and Failure(kOutOfMemoryText) when the text is more than `memory`
// can hold.
std::string LoadScenarioFile(const std::string& path, const MemoryBudget& memory = {});

// Writes the text byte for byte, replacing the file whole or not at all.
// Throws Failure with the create-failure or write-failure text.
void SaveScenarioFile(const std::string& path, const std::string& text,
                      const FileWriteOptions& writing = {});

}  // namespace velmora
