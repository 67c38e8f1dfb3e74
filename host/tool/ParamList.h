// The parameters of a described effect as a user needs them on the command line.
#pragma once

#include <ostream>

#include "testhost/EffectNode.h"

namespace emulsiahost {

// One line per valued parameter, in the order of definition: name, type, default, range or
// choices, label, and whether the effect hides it. Read from the description the host holds.
void listParams(const testhost::EffectNode& description, std::ostream& out);

}  // namespace emulsiahost
