// Fixed seeds: two runs of the picture and sound writers give the same bytes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/basegen/art/art_files.h"
#include "tools/basegen/sounds.h"
#include "tools/basegen/textures.h"

using namespace art_test;

namespace {

// Two separate folders filled by the same writers, compared by file name and content. More than
// 150 files guards against both runs writing little or nothing.
TEST(ArtDeterminism, TwoRunsWriteTheSameFilesByteForByte) {
    TempRun a("det_a"), b("det_b");
    ASSERT_TRUE(basegen::WriteTextures(a.Path()) && basegen::WriteSounds(a.Path()));
    ASSERT_TRUE(basegen::WriteTextures(b.Path()) && basegen::WriteSounds(b.Path()));
    auto first = Snapshot(a.dir), second = Snapshot(b.dir);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_GT(first.size(), 150u);
    // Equal counts plus every first-run name found in the second means both runs wrote the same
    // set of names.
    for (const auto& [name, bytes] : first) {
        auto it = second.find(name);
        ASSERT_NE(it, second.end()) << name << " missing from the second run";
        EXPECT_TRUE(bytes == it->second) << name << " differs between runs";
    }
}

}  // namespace
