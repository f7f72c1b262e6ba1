#pragma once
// Whether an export's outputs are still what its inputs and options would
// give: a stamp beside the outputs holds an xxHash of the sheet's and the
// scenario's bytes, the options and the program's version, and the size and
// time of each output as the export left it.
#include <string>

#include "cli/command_line.h"

namespace velmora::cli {

// The stamp's file name, in the export folder.
inline constexpr char kStampName[] = ".velmora-export.stamp";

// The hash of everything the export of `request` reads, as hex text.
// Throws Failure (the open-failure text) for an input that cannot be read.
std::string InputsHash(const ExportRequest& request);

// True when the folder's stamp holds `hash` and every output is as the
// export that wrote the stamp left it.
bool IsUpToDate(const ExportRequest& request, const std::string& hash);

// Writes the stamp for the outputs now in the folder.
void WriteStamp(const ExportRequest& request, const std::string& hash);

}  // namespace velmora::cli
