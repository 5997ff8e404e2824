// Tests of the file slots: read-only files are kept and reused without another open, writable
// ones never are, bad arguments are refused, and kept handles are given back when short.
// File slots: reuse of kept read-only files, recycling, and the slot-exhaustion cases.
#include "engine/general/geio.h"
#include "platform/host/headless/unitfixture.h"

#include <string>
#include <vector>

namespace {

class GeioTest : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        geio_reset();
        writeFile('a', "x.bin", "0123456789");
    }
    void TearDown() override
    {
        geio_reset();
        UnitFixture::TearDown();
    }
    bool logged(const char *text) const { return host_debugOutput().find(text) != std::string::npos; }
};

TEST_F(GeioTest, ReadOnlyFilesAreKeptAndReusedWithoutAnotherOpen)
{
    GeioSlot *a = geio_fopen("a:\\x.bin", "rb");
    ASSERT_NE(a, nullptr);
    char buf[4] = {};
    ASSERT_EQ(geio_fread(buf, 3, a), 3);
    ASSERT_EQ(geio_fclose(a), 0);
    int open = host_openFileCount();
    EXPECT_EQ(open, 1); // still open on the platform
    GeioSlot *b = geio_fopen("a:\\x.bin", "rb");
    EXPECT_EQ(b, a);
    EXPECT_EQ(host_openFileCount(), open);
    EXPECT_EQ(b->logicalPos, 0u);
    EXPECT_EQ(b->filePos, 3u);
    ASSERT_EQ(geio_fread(buf, 2, b), 2); // seeks back to 0 first
    EXPECT_EQ(std::string(buf, 2), "01");
    ASSERT_EQ(geio_fseek(b, 6, 0), 0);
    ASSERT_EQ(geio_fread(buf, 4, b), 4);
    EXPECT_EQ(std::string(buf, 4), "6789");
    geio_fclose(b);
    geio_closeCached();
    EXPECT_EQ(host_openFileCount(), 0);
}

TEST_F(GeioTest, WritableFilesAreNeverKept)
{
    GeioSlot *w = geio_fopen("a:\\y.bin", "w+b");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(geio_fwrite("abc", 3, w), 3);
    geio_fclose(w);
    EXPECT_EQ(host_openFileCount(), 0);
    EXPECT_EQ(readFile('a', "y.bin"), "abc");
}

TEST_F(GeioTest, BadArgumentsAndSeekModesAreRefused)
{
    GeioSlot *a = geio_fopen("a:\\x.bin", "rb");
    ASSERT_NE(a, nullptr);
    geio_fseek(a, 4, 0);
    EXPECT_EQ(geio_fseek(a, 1, 1), -1);
    EXPECT_EQ(a->logicalPos, 4u);
    GeioSlot bogus{};
    char buf[2];
    EXPECT_EQ(geio_fclose(&bogus), 1);
    EXPECT_EQ(geio_fread(buf, 1, &bogus), 0);
    EXPECT_EQ(geio_fseek(nullptr, 0, 0), -1);
    EXPECT_TRUE(logged("seek mode not implemented [1]"));
    EXPECT_TRUE(logged("invalid arg fp="));
    EXPECT_EQ(geio_fopen("a:\\missing.bin", "rb"), nullptr);
    geio_fclose(a);
}

TEST_F(GeioTest, KeptHandlesAreGivenBackWhenThePlatformRunsOut)
{
    // The platform has fewer handles than the pool keeps: opening file after file read-only
    // closes the oldest kept handle whenever the platform refuses an open.
    host_setOpenFileLimit(64);
    for (int i = 0; i < 90; ++i) {
        std::string name = "f" + std::to_string(i) + ".bin";
        writeFile('a', name, std::to_string(i));
        GeioSlot *s = geio_fopen(("a:\\" + name).c_str(), "rb");
        ASSERT_NE(s, nullptr) << name;
        char c = 0;
        ASSERT_EQ(geio_fread(&c, 1, s), 1);
        EXPECT_EQ(c, std::to_string(i)[0]);
        geio_fclose(s);
    }
    EXPECT_LE(host_openFileCount(), 64);
    EXPECT_GT(host_openFileCount(), 50);
    // The newest kept file is still reused without a platform open.
    int open = host_openFileCount();
    GeioSlot *s = geio_fopen("a:\\f89.bin", "rb");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(host_openFileCount(), open);
    geio_fclose(s);
}

TEST_F(GeioTest, UseAfterCloseIsRefusedAndLaterOpensWork)
{
    writeFile('a', "x.bin", "x");
    writeFile('a', "y.bin", "y");
    for (const char *mode : {"rb", "w+b"}) {
        GeioSlot *s = geio_fopen("a:\\x.bin", mode);
        ASSERT_NE(s, nullptr) << mode;
        EXPECT_EQ(geio_fclose(s), 0);
        host_clearDebugOutput();
        EXPECT_EQ(geio_fclose(s), 1) << mode;
        EXPECT_NE(host_debugOutput().find("closed twice"), std::string::npos) << mode;
        // A read-only slot is kept open underneath: a stale pointer must still read nothing.
        char byte = 0;
        host_clearDebugOutput();
        EXPECT_EQ(geio_fread(&byte, 1, s), 0) << mode;
        EXPECT_EQ(byte, 0) << mode;
        EXPECT_EQ(geio_fseek(s, 0, 0), -1) << mode;
        EXPECT_EQ(geio_fwrite("z", 1, s), 0) << mode;
        EXPECT_NE(host_debugOutput().find("used after its close"), std::string::npos) << mode;
        EXPECT_EQ(readFile('a', "x.bin").find('z'), std::string::npos) << mode;
        GeioSlot *a = geio_fopen("a:\\x.bin", "rb");
        GeioSlot *b = geio_fopen("a:\\y.bin", "rb");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_NE(a, b);
        EXPECT_EQ(geio_fclose(a), 0);
        EXPECT_EQ(geio_fclose(b), 0);
    }
}

TEST_F(GeioTest, NoSlotWhenEveryOneIsOpen)
{
    std::vector<GeioSlot *> held;
    for (int i = 0; i < GEIO_SLOT_COUNT; ++i) {
        GeioSlot *s = geio_fopen("a:\\x.bin", "rb");
        if (s == nullptr) break;
        held.push_back(s);
    }
    // The platform runs out of handles before the pool does; a closed kept slot is then
    // given back to it, and with none kept the open fails cleanly.
    ASSERT_GT(held.size(), 10u);
    EXPECT_EQ(geio_fopen("a:\\x.bin", "rb"), nullptr);
    for (GeioSlot *s : held) EXPECT_EQ(geio_fclose(s), 0);
    GeioSlot *again = geio_fopen("a:\\x.bin", "rb");
    EXPECT_NE(again, nullptr);
    geio_fclose(again);
}

} // namespace
