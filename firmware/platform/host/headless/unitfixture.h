// A fresh simulated unit for each test: empty drives a: and b: in a temporary folder, the
// host and every firmware module back at power-on. Tests of other modules derive from it.
#pragma once

#include "platform/fwreset.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

class UnitFixture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() /
                ("kxunit-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "a");
        std::filesystem::create_directories(root_ / "b");
        host_reset();
        host_setDrive('a', (root_ / "a").string());
        host_setDrive('b', (root_ / "b").string());
        ASSERT_EQ(fwreset_all(), 1) << "a module reset was not registered";
    }

    void TearDown() override
    {
        host_reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // Power off and on: the drives keep their files, the host and every module start afresh.
    void powerCycle()
    {
        host_reset();
        host_setDrive('a', (root_ / "a").string());
        host_setDrive('b', (root_ / "b").string());
        ASSERT_EQ(fwreset_all(), 1);
    }

    // The host path of a file on a drive ('a' or 'b'), e.g. hostPath('b', "korvex/x.ini").
    std::filesystem::path hostPath(char drive, const std::string &relative) const
    {
        return root_ / std::string(1, drive) / relative;
    }

    void writeFile(char drive, const std::string &relative, const std::string &content) const
    {
        auto path = hostPath(drive, relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    std::string readFile(char drive, const std::string &relative) const
    {
        std::ifstream in(hostPath(drive, relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    bool exists(char drive, const std::string &relative) const
    {
        return std::filesystem::exists(hostPath(drive, relative));
    }

    // Runs f, which must end the run on the unit, and returns how it ended.
    template <typename F> HostStop expectStop(F f)
    {
        try {
            f();
        } catch (const HostStop &stop) {
            return stop;
        }
        ADD_FAILURE() << "the unit did not stop";
        return HostStop{HostStop::TimeLimit, -1, ""};
    }

    std::filesystem::path root_;
};
