// Golden pictures: a test's picture is compared exactly with a PNG kept beside the test.
// With VANTRA_UPDATE_GOLDEN set in the environment the PNG is (re)written instead; look
// at it before committing it.
#pragma once

#include <string>

#include "platform/gs/Gs.h"

namespace testsupport {

// Expects the picture to equal the PNG at path (relative to the test's working
// folder, the test's source folder under CTest, or absolute).
void ExpectGolden(const host::gs::Picture& picture, const std::string& path);

}  // namespace testsupport
