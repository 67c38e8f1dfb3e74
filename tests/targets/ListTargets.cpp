// Prints the instruction sets that the stages are built for and this processor runs, one a line;
// CMake runs it when it configures the tests.
#include <cstdio>

#include "hwy/highway.h"

int main() {
  for (const int64_t target : hwy::SupportedAndGeneratedTargets())
    std::printf("%s\n", hwy::TargetName(target));
  return 0;
}
