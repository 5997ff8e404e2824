// Tests of the product identity: unset before init, codes from the command line, and an unknown
// code after a known one resetting both type and title.
#include "Commons.h"

#include <gtest/gtest.h>

namespace {

// Asked in a fresh run of this program, so that no test before it has set the identity.
TEST(ProductIdentity, UnsetBeforeInit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(GetProductType() == 0 && GetProductTitle().isEmpty() ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}

TEST(ProductIdentity, CodesFromTheCommandLine)
{
    struct Case {
        const char *code;
        int type;
        const char *title;
    } cases[] = {
        {"WYV", 3, "Wyv Desktop"},    {"wyv", 3, "Wyv Desktop"},
        {"WYV ", 0, "UnknownTitle"},  {"TRP", 1, "Trailon"},
        {"sab", 5, "Trailon"},        {"PLM", 2, "Trailon"},
        {"MRW", 4, "MORWEN mobile navigation"}, {"RDQ", 6, "RDQ-71 Desktop"},
        {"", 0, "UnknownTitle"},      {"WYVX", 0, "UnknownTitle"},
    };
    for (const Case &c : cases) {
        InitProductIdentity(QString::fromLatin1(c.code));
        EXPECT_EQ(GetProductType(), c.type) << '"' << c.code << '"';
        EXPECT_EQ(GetProductTitle(), QString::fromLatin1(c.title)) << '"' << c.code << '"';
    }
}

TEST(ProductIdentity, UnknownCodeAfterAKnownOneResetsBoth)
{
    InitProductIdentity("RDQ");
    InitProductIdentity("XYZ");
    EXPECT_EQ(GetProductType(), 0);
    EXPECT_EQ(GetProductTitle(), "UnknownTitle");
}

} // namespace
