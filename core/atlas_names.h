#pragma once
// The names an engine sees for the scenario lines: valid UTF-8, never empty,
// never a name JavaScript objects treat specially, and unique.
#include <string>
#include <vector>

#include "core/dance_atlas.h"

namespace velmora {

// The bytes with each one that is not part of valid UTF-8 written as the
// text "\xNN" (two upper-case hex digits). Valid text comes back unchanged.
std::string EscapedUtf8(const std::string& bytes);

// Whether `name` is a property every JavaScript object has ("__proto__",
// "constructor", ...): a loader that fills a plain object under this key
// loses it or breaks the object.
bool IsObjectBuiltIn(const std::string& name);

// One engine name per atlas line, in order: `prefix` before the line's name
// made valid UTF-8 ("lineN" for an empty name, N its editor line from 1);
// "_" after a name IsObjectBuiltIn; a name that occurs on an earlier line
// gets "~2", "~3" ... on its later lines, skipping any that another line
// already uses as its own name.
std::vector<std::string> AtlasNames(const std::vector<AtlasLine>& lines,
                                    const std::string& prefix = "");

// The name of frame `slot` (0 to 7) of the line named `name`: "NAME/slot".
std::string FrameName(const std::string& name, int slot);

}  // namespace velmora
