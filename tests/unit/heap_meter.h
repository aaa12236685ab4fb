// What the test process holds through operator new: every allocation of the
// program's own code and the containers it uses, whichever thread makes it.
// The platform's own heaps (libcurl's buffers, WinINet's) are not seen.
#pragma once

#include <cstddef>

namespace vexo::test {

std::size_t HeapBytesNow();
// The highest HeapBytesNow() since the last ResetHeapPeak().
std::size_t HeapPeak();
void ResetHeapPeak();
// Every later request for more than `bytes` fails as an exhausted heap fails;
// 0 lifts the limit.
void FailAllocationsAbove(std::size_t bytes);

}  // namespace vexo::test
