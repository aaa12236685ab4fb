// A test that needs a fresh process runs its own program again, on some of
// its tests, with a variable telling that run what it is for.
#pragma once

#include <string>

namespace vexo::test {

// Starts this program with `arguments`, `variable` set to `value` for it
// alone, and its standard handles shared; waits up to `timeoutMs` and ends it
// after that. Its exit code, or -1 when it did not start or end in time.
int RunThisProgram(const std::wstring& arguments, const wchar_t* variable, const std::wstring& value,
                   unsigned long timeoutMs);

}  // namespace vexo::test
