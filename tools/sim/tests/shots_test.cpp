// F9 screenshot numbering: a run goes on after the shots already in the folder.
#include "shots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

class Shots : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("kx-shots-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    void touch(const std::string &name) { std::ofstream(folder / name) << "x"; }
    fs::path folder;
};

TEST_F(Shots, NumberingGoesOnAfterTheHighestShotInTheFolder)
{
    struct Case {
        std::vector<std::string> files;
        int next;
    };
    const Case cases[] = {
        {{}, 0},
        {{"kx-screenshot-000.png"}, 1},
        {{"kx-screenshot-000.png", "kx-screenshot-001.png", "kx-screenshot-002.png"}, 3},
        // A gap left by a deleted shot is not filled: the numbers keep the order of the runs.
        {{"kx-screenshot-000.png", "kx-screenshot-007.png"}, 8},
        {{"kx-screenshot-1234.png"}, 1235},
        // Other files, and names that only look alike, do not count.
        {{"kx-screenshot-.png", "kx-screenshot-12.jpg", "kx-screenshot-4a.png", "screenshot-009.png", "notes.txt"}, 0},
    };
    for (const Case &c : cases) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const std::string &f : c.files) touch(f);
        EXPECT_EQ(shots_nextNumber(folder.string()), c.next) << (c.files.empty() ? "empty" : c.files.back());
    }
}

TEST_F(Shots, MissingFolderStartsAtZero) { EXPECT_EQ(shots_nextNumber((folder / "absent").string()), 0); }

} // namespace
