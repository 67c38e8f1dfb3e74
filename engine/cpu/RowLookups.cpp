#include "RowLookups.h"

// What follows is compiled once for each instruction set (Highway's foreach_target).
// clang-format off
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "cpu/RowLookups.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
// clang-format on
#include "cpu/LaneMath-inl.h"

HWY_BEFORE_NAMESPACE();
namespace cpu::HWY_NAMESPACE {

void LookupCodeIndexedRow(const float* in, float* out, uint32_t count, const float* table) {
  LookupRow(in, out, count, [table](Vf v) { return LookupCodeIndexedCpu(table, v); });
}

void LookupLinRangeRow(const float* in, float* out, uint32_t count, const float* table) {
  LookupRow(in, out, count, [table](Vf v) { return LookupLinRangeCpu(table, v); });
}

}  // namespace cpu::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cpu {

HWY_EXPORT(LookupCodeIndexedRow);
HWY_EXPORT(LookupLinRangeRow);

void lookupCodeIndexedRow(const float* in, float* out, uint32_t count, const float* table) {
  HWY_DYNAMIC_DISPATCH(LookupCodeIndexedRow)(in, out, count, table);
}

void lookupLinRangeRow(const float* in, float* out, uint32_t count, const float* table) {
  HWY_DYNAMIC_DISPATCH(LookupLinRangeRow)(in, out, count, table);
}

}  // namespace cpu
#endif
