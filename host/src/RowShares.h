// The host's own per-pixel work outside renders (test charts, file previews) spread over the
// machine's threads: fn(firstRow, endRow) on shares of the rows, one thread each.
#pragma once

#include <functional>

namespace testhost {

void forEachRowShare(int rows, const std::function<void(int firstRow, int endRow)>& fn);

}  // namespace testhost
