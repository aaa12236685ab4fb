// WinINet's cache as the tests see it: a page saved the way the browser
// saves one, and whether an address has an entry.
#pragma once

#include <gtest/gtest.h>

namespace vexo::test {

// Saves a small page for `url` as a cache entry (made, written, committed);
// on failure says which step failed and the platform's error.
::testing::AssertionResult CachePage(const wchar_t* url);

bool HasCacheEntry(const wchar_t* url);

}  // namespace vexo::test
