#pragma once
// dance.png composed and written a band at a time: each editor line's band
// (its frames in the slots, or nothing for a skipped line) is composed into
// one band picture and streamed into the file at once, so the dance sheet is
// never held whole; the bytes are those of the whole sheet written at once.
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/progress.h"
#include "core/dance_plan.h"
#include "core/frame_composer.h"
#include "imaging/tpng_object.h"

namespace velmora {

// The band picture the export composes each line into: RGBA at 8 bits, the
// dance sheet's width and a cell's height. Throws the out-of-memory failure
// where it cannot be had.
TPNGObject MakeDanceBand(const DancePlan& plan);

// Writes dance.png into `file`: a band per editor line of `lines`, which
// must all read as scenario lines or skipped ones (the export reads them
// first). `band` is MakeDanceBand's, blank. `progress`, if given, hears the
// share of the rows written.
void WriteDancePng(AtomicFile& file, TPNGObject& band, const DancePlan& plan,
                   const std::vector<std::string>& lines, FrameComposer& composer,
                   Progress* progress);

}  // namespace velmora
