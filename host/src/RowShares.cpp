/*
 * Splits the rows into contiguous shares and blocks until every thread has finished, so fn may be
 * captured by reference.
 */
#include "RowShares.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace testhost {

void forEachRowShare(int rows, const std::function<void(int, int)>& fn) {
  const int shares = std::max(1, std::min(rows, static_cast<int>(std::thread::hardware_concurrency())));
  std::vector<std::thread> threads;
  for (int i = 0; i < shares; ++i) {
    // Ten rows in four shares give 0-2, 2-5, 5-7 and 7-10; 64 bits keep the product from
    // overflowing.
    const int first = static_cast<int>(int64_t{rows} * i / shares);
    const int end = static_cast<int>(int64_t{rows} * (i + 1) / shares);
    threads.emplace_back([&fn, first, end] { fn(first, end); });
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace testhost
