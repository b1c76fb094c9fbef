// The content generator's whole base/, made once for all the tests of a run:
// the CTest fixture generated_content makes it before any test that needs it
// starts, and a test run on its own makes it on first use. It is made again
// only when the generator is newer. Tests read it through links in their own
// folder and never write into it.
#pragma once

#include <string>

namespace testsupport {

// The folder holding the generated base/, made now when it is missing or
// older than the generator; empty when the generator failed.
std::string GeneratedContent();

// Gives the working folder a base/ (made when missing) holding a link to
// each folder and file of the generated base/, and a link to the sky faces
// (textures/). The settings and career
// files (*.inf) are copied when withSettings is true, else left out so that
// the game starts without them; either way the test's writes stay in its
// own folder. False when the content could not be had.
bool UseGeneratedContent(bool withSettings);

}  // namespace testsupport
