// The bundle's stages choose their instruction set through the Highway library of the process
// that loads the bundle, the copy inside the bundle serving only hosts without one: so the choice
// the effect tests force (EMULSIA_CPU_TARGET) reaches the stages.
#include <link.h>

#include <string>

#include "EffectFixture.h"

namespace {

struct Search {
  std::string name;
  int count = 0;
};

// Loaded objects whose file name holds `name`.
int loadedCopiesOf(const std::string& name) {
  Search search{name};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (std::string(info->dlpi_name).find(s->name) != std::string::npos) ++s->count;
        return 0;
      },
      &search);
  return search.count;
}

}  // namespace

TEST(InstructionSets, TheBundleSharesTheProcessHighwayLibrary) {
  EffectFixture fixture;
  fixture.instance();
  EXPECT_EQ(loadedCopiesOf("libhwy.so"), 1);
}
