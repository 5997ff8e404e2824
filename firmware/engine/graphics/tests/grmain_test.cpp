// Tests of the graphics context: palette values at both depths, clip setting, clear and spans,
// saving and restoring, the default pen, blending, pixel runs and binding the frame buffer.
#include "engine/graphics/grmain.h"

#include "engine/graphics/grlookup.h"
#include "engine/graphics/grmem.h"
#include "engine/graphics/grpen.h"
#include "engine/graphics/grfont.h"
#include "platform/host/headless/unitfixture.h"
#include "surface.h"

#include <gtest/gtest.h>

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &) const = default;
};

Rgb pixelRgb(int pixel)
{
    uint8_t r = 1, g = 2, b = 3;
    graph_pixelToRgb(&r, &g, &b, pixel);
    return {r, g, b};
}

TEST(GraphPalette, KnownValuesAtBothDepths)
{
    graph_buildPalette565();
    {
        TestSurface s(4, 4, 8);
        EXPECT_EQ(graph_rgbToPixel(255, 255, 255), 0xFF);
        EXPECT_EQ(graph_rgbToPixel(255, 0, 0), 0x0C);
        EXPECT_EQ(pixelRgb(0x0C), (Rgb{204, 0, 0}));
        EXPECT_EQ(pixelRgb(0), (Rgb{0, 0, 0}));
        EXPECT_EQ(pixelRgb(0xFF), (Rgb{255, 255, 255}));
        EXPECT_EQ(graph_indexToPixel(0x0C), 0x0C);
    }
    {
        TestSurface s(4, 4, 16);
        EXPECT_EQ(graph_rgbToPixel(255, 255, 255), 0xFFFF);
        EXPECT_EQ(graph_rgbToPixel(255, 0, 0), 0xF800);
        EXPECT_EQ(pixelRgb(0xFFFF), (Rgb{248, 252, 248}));
        EXPECT_EQ(graph_indexToPixel(0x0C), 0xC800);
        EXPECT_EQ(graph_pixelToIndex(0xFFFF), 0xFF);
    }
    EXPECT_EQ(graph_indexToRgb565(0xFF), 0xFFFF);
    EXPECT_EQ(graph_indexToRgb565(0x0C), 0xC800);
}

// Every palette colour packs back to its own index, directly and through RGB565.
TEST(GraphPalette, IndexToRgbToIndexIsIdentity)
{
    graph_buildPalette565();
    TestSurface s(4, 4, 8);
    for (int i = 0; i < 256; i++) {
        uint8_t r, g, b;
        graph_indexToRgb(&r, &g, &b, i);
        ASSERT_EQ(graph_rgbToPixel(r, g, b), i) << i;
        ASSERT_EQ(graph_rgb565ToIndex(graph_indexToRgb565(i)), i) << i;
    }
}

TEST(GraphContext, SetClipKeepsOnlyThePartInsideTheSurface)
{
    TestSurface s(20, 10, 8);
    Rect partly = {-5, -20, 5, 3}, outside = {30, -5, 40, 0}, clip;
    EXPECT_EQ(graph_setClipRect(&partly), 1);
    graph_getClipRect(&clip);
    EXPECT_EQ(clip.left, 0);
    EXPECT_EQ(clip.bottom, -9);
    EXPECT_EQ(clip.right, 5);
    EXPECT_EQ(clip.top, 0);
    EXPECT_EQ(graph_setClipRect(&outside), 0);
    graph_getClipRect(&clip);
    EXPECT_EQ(clip.right, 5);
}

TEST(GraphContext, ClearIgnoresClipAndFillSpanIgnoresRows)
{
    TestSurface s(10, 6, 16, 2);
    graph_clear(0x1234);
    EXPECT_EQ(s.countNot(0x1234), 0);
    // Row -5 lies below the clip; the span is still drawn there, cut in x only.
    graph_fillSpan(-3, 20, -5, 0x0F0F);
    for (int x = 0; x < 10; x++) EXPECT_EQ(s.get(x, -5), x >= 2 && x <= 7 ? 0x0F0F : 0x1234) << x;
}

TEST(GraphContext, SavedContextRestoresEverything)
{
    TestSurface s(8, 8, 16, 1);
    GraphContext saved;
    graph_getContext(&saved);
    graph_context.pen.width = 3;
    graph_context.pen.colour = 7;

    uint8_t other[16] = {};
    GraphContext scratch = saved;
    scratch.pixels = other;
    scratch.width = 4;
    scratch.height = 4;
    scratch.depth = 8;
    scratch.clip = {0, -3, 3, 0};
    graph_initPen(&scratch.pen);
    graph_setContext(&scratch);
    graph_fillSpan(0, 3, -1, 9);
    graph_setContext(&saved);

    GraphContext now;
    graph_getContext(&now);
    EXPECT_EQ(now.pixels, saved.pixels);
    EXPECT_EQ(now.width, 8);
    EXPECT_EQ(now.depth, 16u);
    EXPECT_EQ(now.clip.left, 1);
    EXPECT_EQ(now.clip.top, -1);
    EXPECT_EQ(now.pen.width, 0); // the saved copy was taken before the pen changed
    EXPECT_EQ(other[4], 9);
    EXPECT_TRUE(s.guardIntact());
}

TEST(GraphPen, DefaultPenIsThinOpaqueRedOfTheDepth)
{
    TestSurface s(2, 2, 16);
    GraphPen pen;
    graph_initPen(&pen);
    EXPECT_EQ(pen.width, 0);
    EXPECT_EQ(static_cast<uint16_t>(pen.colour), 0xF800);
    EXPECT_EQ(pen.dashPattern, -1);
    EXPECT_EQ(pen.texture, nullptr);
    EXPECT_EQ(pen.transparency, 0);
    EXPECT_EQ(pen.antialias, 0);
}

TEST(GraphBlend, TransparencyEndsAndMiddleAtBothDepths)
{
    graph_buildPalette565();
    struct Case {
        int depth, old, colour, t, expected;
    } cases[] = {
        {16, 0x0000, 0xFFFF, 0, 0xFFFF},   {16, 0x1234, 0xFFFF, 256, 0x1234},
        {16, 0x0000, 0xFFFF, 128, 0x7BEF}, // (124, 126, 124)
        {8, 0x00, 0xFF, 0, 0xFF},          {8, 0x37, 0xFF, 256, 0x37},
        {8, 0x00, 0xFF, 128, 0x57}, // (127, 127, 127): levels 1, shared 3
    };
    for (const Case &c : cases) {
        TestSurface s(3, 3, c.depth);
        s.set(1, -1, static_cast<uint16_t>(c.old));
        graph_blendPixelUnclipped(1, -1, c.colour, c.t);
        EXPECT_EQ(s.get(1, -1), c.expected) << c.depth << " t=" << c.t;
    }
    // Opaque and fully transparent blends keep every palette index exactly.
    TestSurface s(3, 3, 8);
    for (int i = 0; i < 256; i++) {
        s.set(1, -1, static_cast<uint16_t>(i));
        graph_blendPixelUnclipped(1, -1, 0, 256);
        ASSERT_EQ(s.get(1, -1), i);
        graph_blendPixelUnclipped(1, -1, i, 0);
        ASSERT_EQ(s.get(1, -1), i);
    }
}

// The lane blend of the line fringes against the per-channel one: every old pixel at every
// transparency, for colours at the field extremes and in between.
TEST(GraphBlend, LaneBlendMatchesThePerChannelBlendEverywhere)
{
    TestSurface s(1, 1, 16); // the per-channel expansion of a colour reads the depth
    for (int colour : {0x0000, 0xFFFF, 0x7BEF, 0x8410, 0xF800, 0x07E0, 0x001F, 0x1234}) {
        uint8_t r = 0, g = 0, b = 0;
        graph_pixelToRgb(&r, &g, &b, colour);
        const uint64_t lanes = graph_lanes565(static_cast<unsigned>(colour));
        for (int t = 0; t <= 256; t++) {
            const int w = 256 - t;
            for (int old = 0; old <= 0xFFFF; old++) {
                uint16_t want = static_cast<uint16_t>(old), got = static_cast<uint16_t>(old);
                graph_blendWeighted565(&want, r * w, g * w, b * w, t);
                graph_blendLanes565(&got, lanes, t);
                if (got != want)
                    FAIL() << "colour " << colour << " t " << t << " old " << old << ": " << got << " != " << want;
                // The round ends blend the pixel of a pair with neither image beyond at 256.
                if (t == 256 && got != old) FAIL() << "colour " << colour << " old " << old << " changed at 256";
            }
        }
    }
}

TEST(GraphMem, FillsAndKeyedCopies)
{
    // Every start alignment and every length round the four- and eight-pixel stores, guard pixels on
    // both sides, each of its own value (the short fill puts back the eight's pixels beyond the run).
    alignas(8) uint16_t words[48];
    const struct {
        void (*fill)(uint16_t *, uint16_t, int);
        int longest;
    } fills[] = {{graph_fillPixels16, 40},
                 {graph_fillRun16, 40},
                 {[](uint16_t *dst, uint16_t value, int count) { graph_fillShort16(dst, graph_quad16(value), count); }, 8}};
    for (const auto &f : fills)
        for (int start = 1; start <= 4; start++)
            for (int count = 1; count <= f.longest; count++) {
                for (int i = 0; i < 48; i++) words[i] = static_cast<uint16_t>(0x5A00 + i);
                f.fill(words + start, 0xBEEF, count);
                for (int i = 0; i < 48; i++)
                    ASSERT_EQ(words[i], i >= start && i < start + count ? 0xBEEF : 0x5A00 + i)
                        << &f - fills << " " << start << " " << count << " " << i;
            }

    uint8_t dst[5] = {1, 2, 3, 4, 5}, zeros[5] = {}, mixed[5] = {0, 9, 0, 8, 0};
    graph_copyBytesKeyed(dst, zeros, 5);
    EXPECT_EQ(dst[0] + dst[1] + dst[2] + dst[3] + dst[4], 15);
    graph_copyBytesKeyed(dst, mixed, 5);
    EXPECT_EQ(dst[1], 9);
    EXPECT_EQ(dst[2], 3);
    EXPECT_EQ(dst[3], 8);

    uint16_t d16[3] = {7, 7, 7}, s16[3] = {0, 0x8000, 0};
    graph_copyPixels16Keyed(d16, s16, 3);
    EXPECT_EQ(d16[0], 7);
    EXPECT_EQ(d16[1], 0x8000);
    EXPECT_EQ(d16[2], 7);
}

class GraphBinding : public UnitFixture {};

// Start-up binds the frame buffer of the unit, full clip, first font, cleared screen.
TEST_F(GraphBinding, ReinitBindsTheFrameBufferAndClearsIt)
{
    GraphFont first = {}, second = {};
    GraphFont *fonts[] = {&first, &second, nullptr};
    graph_setFontTable(fonts);
    for (int depth : {8, 16}) {
        os_setScreenDepth(depth);
        std::memset(os_getFrameBuffer(), 0x77, 320 * 240 * 2);
        EXPECT_EQ(graph_reinit(), 1);
        GraphContext c;
        graph_getContext(&c);
        EXPECT_EQ(c.pixels, os_getFrameBuffer());
        EXPECT_EQ(c.depth, static_cast<uint32_t>(depth));
        EXPECT_EQ(c.width, 320);
        EXPECT_EQ(c.height, 240);
        EXPECT_EQ(c.clip.bottom, -239);
        EXPECT_EQ(c.clip.right, 319);
        EXPECT_EQ(c.font, &first);
        const uint8_t *fb = static_cast<const uint8_t *>(os_getFrameBuffer());
        int nonZero = 0;
        for (int i = 0; i < 320 * 240 * depth / 8; i++) nonZero += fb[i] != 0;
        EXPECT_EQ(nonZero, 0) << depth;
        EXPECT_EQ(graph_indexToRgb565(0x0C), 0xC800);
    }
    graph_setFontTable(nullptr);
}

} // namespace
