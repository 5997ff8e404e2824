// Draws each built-in bitmap from its recipe in bitmaps.txt with the firmware's own graphics
// library and an icon font: screens, splash, flags, gauges, junction pictures and spinners.
#include "artwork.h"

#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grcomplex.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grpoly.h"
#include "engine/graphics/grsimple.h"
#include "engine/graphics/grtext.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Turns a recipe, a list of words, into the raw pixels of one bitmap. artwork_open loads the icon
// font and its table of names, and artwork_draw points the graphics library at a fresh buffer,
// lets draw pick a painter by the recipe's first word and puts the old context back. The painters
// share the bitmap's size and transparency through W, H and s_keyed, which artwork_draw sets each
// time, so one bitmap is drawn at a time. Colours go through ink unless a painter wants an exact
// pixel value, such as 0 for transparent.
FT_Library s_library;
// Belongs to s_library and goes with it. Its single glyph slot is reused by each icon that is
// loaded.
FT_Face s_icons;
// Icon name to character code, filled by artwork_open and only looked up afterwards.
std::map<std::string, uint32_t> s_codepoints;
bool s_keyed; // the bitmap being drawn treats pixel value 0 as transparent

// Channels from 0 to 255, kept as int so that sums and products such as 255 * 255 do not wrap
// before they are clamped or divided.
struct Rgb {
    int r, g, b;
};

Rgb hex(const std::string &s)
{
    // Expects six hexadecimal digits without a prefix: "3C6EC8" gives 60, 110, 200. Text without
    // digits gives black, and since red is not masked, more than six digits would push it over
    // 255.
    unsigned v = static_cast<unsigned>(std::strtoul(s.c_str(), nullptr, 16));
    return {static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}

// A pixel value of the current depth that is never 0, so ink is never transparent.
int ink(Rgb c)
{
    int p = graph_rgbToPixel(c.r, c.g, c.b);
    // A colour that maps to 0 becomes a very dark grey, in keyed and unkeyed bitmaps alike. Code
    // that wants a transparent pixel has to pass 0 itself, without this function.
    return p == 0 ? graph_rgbToPixel(16, 16, 16) : p;
}

std::string text(const std::string &raw)
{
    // An underscore stands for a blank, and \xNN for the byte with that hexadecimal value, so
    // "OK\x21" becomes "OK!" and \x5F gives a real underscore. An escape cut off at the end of the
    // word is copied as it stands.
    std::string out;
    for (size_t i = 0; i < raw.size(); i++) {
        if (raw[i] == '_') out += ' ';
        else if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
            out += static_cast<char>(std::strtoul(raw.substr(i + 2, 2).c_str(), nullptr, 16));
            // Skips the x and the two digits; the loop's own step moves past the backslash.
            i += 3;
        } else out += raw[i];
    }
    return out;
}

// Size of the bitmap being drawn, set by artwork_draw. x runs from 0 to W - 1, while y starts at 0
// in the top row and falls to 1 - H in the bottom one. A Rect lists left, bottom, right, top, with
// the edges included.
int W, H;

void blendAt(int x, int y, Rgb c, int alpha)
{
    // The old pixel is read straight from memory below, so a point outside the bitmap must be
    // turned away first. Icon ink can reach over the edge when it is larger than its box.
    if (x < 0 || y > 0 || x >= W || y <= -H || alpha <= 0) return;
    if (alpha > 255) alpha = 255;
    // A depth other than 8 is read as 16 bits per pixel.
    int old = graph_context.depth == 8 ? *graph_address8(x, y) : *graph_address16(x, y);
    if (s_keyed && old == 0) {
        // Over a transparent pixel partial ink stays binary: there is nothing to blend with.
        if (alpha >= 128) graph_setPixel(x, y, ink(c));
        return;
    }
    uint8_t r, g, b;
    graph_pixelToRgb(&r, &g, &b, old);
    // A weighted mean per channel: ink 200 over 100 at alpha 128 gives (200 * 128 + 100 * 127) /
    // 255 = 150.
    Rgb m = {(c.r * alpha + r * (255 - alpha)) / 255, (c.g * alpha + g * (255 - alpha)) / 255,
             (c.b * alpha + b * (255 - alpha)) / 255};
    // The mix goes through ink as well, since a dark result could otherwise become 0 and punch a
    // hole into a keyed bitmap.
    graph_setPixel(x, y, ink(m));
}

// The icon's ink, size pixels across, or nullptr (logged).
const FT_Bitmap *iconInk(const std::string &name, int size)
{
    // Uses find because the index operator would add an unknown name to the table with code 0.
    auto found = s_codepoints.find(name);
    if (found == s_codepoints.end()) {
        std::fprintf(stderr, "bmgen: no icon named %s\n", name.c_str());
        return nullptr;
    }
    // A width of 0 tells FreeType to use the height for both.
    FT_Set_Pixel_Sizes(s_icons, 0, static_cast<FT_UInt>(size));
    if (FT_Load_Char(s_icons, found->second, FT_LOAD_RENDER) != 0) return nullptr;
    // Points into the face's glyph slot, so the ink must be used up before the next icon is
    // loaded.
    return &s_icons->glyph->bitmap;
}

// Blends the ink with its top-left corner at (x0, y0).
void blendInk(const FT_Bitmap &bm, Rgb colour, int x0, int y0)
{
    // Rows of the ink run downwards, hence the falling y. The step from row to row is the pitch,
    // which may be larger than the width, and each byte is the coverage used as alpha.
    for (unsigned r = 0; r < bm.rows; r++)
        for (unsigned c = 0; c < bm.width; c++)
            blendAt(x0 + static_cast<int>(c), y0 - static_cast<int>(r), colour, bm.buffer[r * bm.pitch + c]);
}

// The icon centred in the box (left, top, width, height), size pixels across.
bool drawIcon(const std::string &name, Rgb colour, int left, int top, int width, int height, int size)
{
    // The size sets the em square, so the ink can turn out smaller: 18 columns of ink in a box 24
    // wide leave 3 free on each side.
    const FT_Bitmap *bm = iconInk(name, size);
    if (bm == nullptr) return false;
    // Centre the ink, not the em box: icons differ in their margins.
    blendInk(*bm, colour, left + (width - static_cast<int>(bm->width)) / 2,
             top - (height - static_cast<int>(bm->rows)) / 2);
    return true;
}

// A flag icon (its pole at the ink's left, the foot at its bottom) standing on the picture's
// centre: the map draws these pictures centred on the point they mark, so the foot is that point.
bool drawStandingIcon(const std::string &name, Rgb colour, int size)
{
    const FT_Bitmap *bm = iconInk(name, size);
    if (bm == nullptr) return false;
    // Places the bottom row of ink on the middle row: with H = 32 and 14 rows the top lies at -16
    // + 14 - 1 = -3 and the foot at -16. The ink starts one column left of the centre, so the pole
    // covers it.
    blendInk(*bm, colour, W / 2 - 1, -(H / 2) + static_cast<int>(bm->rows) - 1);
    return true;
}

// Clears what lies outside rounded corners of radius r: transparent, or the dark surround.
void roundCorners(int r)
{
    // Taken without ink, because a keyed bitmap needs the real 0 here.
    const int outside = s_keyed ? 0 : graph_rgbToPixel(16, 24, 32);
    for (int y = 0; y < r; y++)
        for (int x = 0; x < r; x++) {
            int dx = r - x, dy = r - y;
            // The added r softens the circle a little. With r = 4 the limit is 20: the corner
            // pixel has 32 and its two neighbours 25, so these three are cleared, while the next
            // one along the diagonal has 18 and stays.
            if (dx * dx + dy * dy <= r * r + r) continue;
            // The test is made for the top left corner only and its result mirrored to the other
            // three.
            graph_setPixel(x, -y, outside);
            graph_setPixel(W - 1 - x, -y, outside);
            graph_setPixel(x, -(H - 1 - y), outside);
            graph_setPixel(W - 1 - x, -(H - 1 - y), outside);
        }
}

void gradient(Rect r, Rgb top, Rgb bottom)
{
    // The first two of the four corner values take the top colour, the last two the bottom one.
    const int c[4] = {ink(top), ink(top), ink(bottom), ink(bottom)};
    graph_fillGradientRect(&r, c, 1);
}

void panel(Rgb top, Rgb bottom)
{
    gradient({0, 1 - H, W - 1, 0}, top, bottom);
    const Rgb light = {std::min(255, top.r + 60), std::min(255, top.g + 60), std::min(255, top.b + 60)};
    graph_drawHLine(1, W - 2, 0, ink(light));
    const Rgb dark = {bottom.r / 2, bottom.g / 2, bottom.b / 2};
    graph_drawHLine(1, W - 2, 1 - H, ink(dark));
    // Comes last, as the gradient and the edge lines would fill the corners again. The radius is
    // an eighth of the shorter side but at least 2: 32 by 24 gives 3.
    roundCorners(std::max(2, std::min(W, H) / 8));
}

void centredText(const std::string &s, int fontIndex, Rgb colour, int top)
{
    // The font must be set before the text is measured, since width and height come from the
    // current font. The index is not checked against the table.
    graph_setFont(nullptr, graph_getFontTable()[fontIndex]);
    int tw = graph_getTextWidth(s.c_str()), th = graph_getFontHeight();
    // Zero or a negative top is used as the y position; a positive one asks for vertical centring.
    // With H = 24 and a font height of 10, the text starts at -7.
    int y = top < 1 ? top : -(H - th) / 2;
    graph_drawText(s.c_str(), (W - tw) / 2, y, ink(colour));
}

void bars(int lit, int total, Rgb on, Rgb off)
{
    // total must be at least 1, as it divides here. With W = 46 and 5 bars the gap is 2 and each
    // bar (46 - 8) / 5 = 7 wide.
    const int gap = std::max(1, W / (total * 4));
    const int bw = (W - gap * (total - 1)) / total;
    for (int i = 0; i < total; i++) {
        // The bars stand on the bottom row and grow evenly to the full height: 4, 8, 12, 16 and 20
        // for five bars at H = 20. Very low bitmaps still get 2 rows.
        int h = std::max(2, H * (i + 1) / total);
        Rect r = {i * (bw + gap), 1 - H, i * (bw + gap) + bw - 1, 1 - H + h - 1};
        graph_fillRect(&r, ink(i < lit ? on : off));
    }
}

void stripes(bool vertical, const std::vector<Rgb> &colours, const std::vector<int> &weights)
{
    int total = 0;
    for (int w : weights) total += w;
    int at = 0;
    for (size_t i = 0; i < colours.size(); i++) {
        // Both edges come from the running sum of weights, so rounding leaves no gap or overlap.
        // With H = 20 and weights 1, 2, 1 the stripes cover rows 0 to 4, 5 to 14 and 15 to 19.
        // There must be a weight for each colour.
        int from = (vertical ? W : H) * at / total;
        at += weights[i];
        int to = (vertical ? W : H) * at / total - 1;
        Rect r = vertical ? Rect{from, 1 - H, to, 0} : Rect{0, -to, W - 1, -from};
        graph_fillRect(&r, ink(colours[i]));
    }
}

void nordic(Rgb field, Rgb cross)
{
    // One stripe with weight 1 fills the whole bitmap.
    stripes(false, {field}, {1});
    // The upright beam sits left of the middle: with W = 32 it covers columns 10 to 14, and with H
    // = 20 the level one covers rows 8 to 12.
    Rect v = {W * 5 / 16, 1 - H, W * 5 / 16 + W / 7, 0}, h = {0, -(H / 2 + H / 10), W - 1, -(H / 2 - H / 10)};
    graph_fillRect(&v, ink(cross));
    graph_fillRect(&h, ink(cross));
}

// Takes its own size instead of W and H and draws from the top left corner, so that it can also
// fill a quarter of another flag.
void unionFlag(int w, int h)
{
    const Rgb blue = {1, 33, 105}, red = {200, 16, 46}, white = {255, 255, 255};
    Rect all = {0, 1 - h, w - 1, 0};
    graph_fillRect(&all, ink(blue));
    // Layers go from back to front: white diagonals, thin red ones on them, then the white upright
    // cross and the narrower red one. At w = 32 the white beam spans columns 12 to 20 and the red
    // one 14 to 18.
    graph_drawLine(0, 0, w - 1, 1 - h, std::max(1, h / 8), ink(white));
    graph_drawLine(0, 1 - h, w - 1, 0, std::max(1, h / 8), ink(white));
    graph_drawLine(0, 0, w - 1, 1 - h, 0, ink(red));
    graph_drawLine(0, 1 - h, w - 1, 0, 0, ink(red));
    Rect v = {w / 2 - w / 7, 1 - h, w / 2 + w / 7, 0}, hz = {0, -(h / 2 + h / 5), w - 1, -(h / 2 - h / 5)};
    graph_fillRect(&v, ink(white));
    graph_fillRect(&hz, ink(white));
    Rect v2 = {w / 2 - w / 14, 1 - h, w / 2 + w / 14, 0}, h2 = {0, -(h / 2 + h / 10), w - 1, -(h / 2 - h / 10)};
    graph_fillRect(&v2, ink(red));
    graph_fillRect(&h2, ink(red));
}

// An unknown code returns false without a message, and artwork_draw then gives back no pixels.
bool flag(const std::string &code)
{
    const Rgb white = {255, 255, 255}, red = {206, 17, 38}, blue = {0, 57, 166};
    if (code == "uk") unionFlag(W, H);
    else if (code == "us") {
        std::vector<Rgb> c;
        std::vector<int> w(13, 1);
        // Even stripes are red, so the flag begins and ends with red.
        for (int i = 0; i < 13; i++) c.push_back(i % 2 ? white : Rgb{178, 34, 52});
        stripes(false, c, w);
        Rect canton = {0, -(H * 7 / 13), W * 2 / 5, 0};
        graph_fillRect(&canton, ink({60, 59, 110}));
        // Dots stand in for the stars. Every second row is shifted by two columns: rows 1, 4 and 7
        // start at x = 1, 3 and 1.
        for (int y = 1; y < H * 7 / 13 - 1; y += 3)
            for (int x = 1 + (y / 3) % 2 * 2; x < W * 2 / 5; x += 4) graph_setPixel(x, -y, ink(white));
    } else if (code == "nl") stripes(false, {{174, 28, 40}, white, {33, 70, 139}}, {1, 1, 1});
    else if (code == "fr") stripes(true, {blue, white, red}, {1, 1, 1});
    else if (code == "es") stripes(false, {{170, 21, 27}, {241, 191, 0}, {170, 21, 27}}, {1, 2, 1});
    else if (code == "de") stripes(false, {{20, 20, 20}, {221, 0, 0}, {255, 206, 0}}, {1, 1, 1});
    else if (code == "it") stripes(true, {{0, 146, 70}, white, red}, {1, 1, 1});
    else if (code == "dk") nordic({198, 12, 48}, white);
    else if (code == "se") nordic({0, 106, 167}, {254, 204, 0});
    else if (code == "au") {
        stripes(false, {{1, 33, 105}}, {1});
        // Drawn after the blue field, which would cover it otherwise.
        unionFlag(W / 2, H / 2);
        graph_fillCircle(W / 4, -(H * 3 / 4), 2, ink(white));
        for (auto [x, y] : {std::pair{W * 3 / 4, -H / 5}, {W * 5 / 8, -H / 2}, {W * 7 / 8, -H * 2 / 5}, {W * 3 / 4, -H * 4 / 5}})
            graph_fillCircle(x, y, 1, ink(white));
    } else return false;
    // A thin frame keeps white flags apart from a white page.
    Rect frame[4] = {{0, 0, W - 1, 0}, {0, 1 - H, W - 1, 1 - H}, {0, 1 - H, 0, 0}, {W - 1, 1 - H, W - 1, 0}};
    for (const Rect &r : frame) graph_fillRect(&r, ink({60, 60, 60}));
    return true;
}

// x is scaled by 512 while y stays in whole pixels, so column 160 becomes 81920. The polygon
// painters here build their vertices through this function.
PolyVertex pv(int x, int y) { return {x << 9, y}; }

void screen(const std::string &title)
{
    // Without a title only the background with its grid is drawn; with one, a band, a window and a
    // hint line are added at fixed positions that do not follow W and H.
    const bool tutorial = !title.empty();
    gradient({0, 1 - H, W - 1, 0}, {20, 40, 90}, {6, 12, 30});
    for (int x = 0; x < W; x += 20) graph_drawVLine(x, 1 - H, 0, ink({28, 52, 108}));
    for (int y = 0; y < H; y += 20) graph_drawHLine(0, W - 1, -y, ink({28, 52, 108}));
    if (!tutorial) return;
    Rect band = {0, -27, W - 1, 0};
    gradient(band, {60, 110, 200}, {30, 60, 130});
    graph_setFont(nullptr, graph_getFontTable()[8]);
    graph_drawText(title.c_str(), 8, -5, ink({255, 255, 255}));
    // The live screen shows through the window in the middle.
    Rect hole = {20, -190, 300, -40};
    // The plain 0 is deliberate, since ink would turn it into a visible colour.
    graph_fillRect(&hole, 0);
    // Lies two pixels outside the hole on each side, and the two rounds of the loop draw inwards:
    // columns 18 and 19 on the left, with the hole starting at 20.
    Rect frame = {18, -192, 302, -38};
    for (int i = 0; i < 2; i++) {
        graph_drawHLine(frame.left + i, frame.right - i, frame.top - i, ink({255, 208, 64}));
        graph_drawHLine(frame.left + i, frame.right - i, frame.bottom + i, ink({255, 208, 64}));
        graph_drawVLine(frame.left + i, frame.bottom + i, frame.top - i, ink({255, 208, 64}));
        graph_drawVLine(frame.right - i, frame.bottom + i, frame.top - i, ink({255, 208, 64}));
    }
    graph_setFont(nullptr, graph_getFontTable()[0]);
    graph_drawText("Press OK to continue, Esc to leave.", 20, -204, ink({220, 228, 240}));
    // The result is not looked at, so a missing icon does not fail the whole screen.
    drawIcon("keyboard_arrow_right", {255, 208, 64}, 290, -200, 24, 24, 24);
}

void splash()
{
    // Sky down to row 139 and ground from row 140 on; the road below ends at this horizon.
    gradient({0, -139, W - 1, 0}, {12, 24, 70}, {230, 130, 60});
    gradient({0, 1 - H, W - 1, -140}, {40, 80, 40}, {16, 36, 16});
    // The road runs to the horizon, its centre line dashed in perspective.
    const PolyVertex road[4] = {pv(40, -239), pv(280, -239), pv(166, -140), pv(154, -140)};
    graph_fillConvexPolygonAA(4, road, ink({70, 72, 78}));
    for (int i = 0; i < 6; i++) {
        // Each dash is 9 rows high with a gap of 9. The first starts at -239 with a half width of
        // 6, the last at -149 with 1 and ends at the horizon; the lower limit on ht keeps its top
        // from shrinking to nothing.
        int yb = -239 + i * 18, yt = yb + 9;
        int hb = 6 - i, ht = std::max(1, hb - 1);
        const PolyVertex dash[4] = {pv(160 - hb, yb), pv(160 + hb, yb), pv(160 + ht, yt), pv(160 - ht, yt)};
        graph_fillConvexPolygon(4, dash, ink({245, 245, 235}));
    }
    drawIcon("place", {230, 50, 40}, 128, -96, 64, 64, 64);
    graph_setFont(nullptr, graph_getFontTable()[11]);
    const char *name = "Korvex";
    int tw = graph_getTextWidth(name);
    // The dark copy, two pixels right and down, is the shadow and has to be drawn before the white
    // text.
    graph_drawText(name, (W - tw) / 2 + 2, -22, ink({10, 10, 30}));
    graph_drawText(name, (W - tw) / 2, -20, ink({255, 255, 255}));
    centredText("Navigation", 8, {255, 230, 200}, -62);
}

void world()
{
    // Land in the equirectangular frame: x = (lon + 180) * 512 / 360, y = (lat - 90) * 128 / 180.
    auto ll = [](int lon, int lat) { return pv((lon + 180) * W / 360, (lat - 90) * H / 180); };
    // Each ring repeats its first point at the end. The sea is not painted, so it keeps the 0 with
    // which artwork_draw fills the buffer.
    const std::vector<std::vector<PolyVertex>> land = {
        {ll(-165, 65), ll(-140, 70), ll(-95, 72), ll(-60, 60), ll(-55, 48), ll(-80, 25), ll(-97, 17), ll(-80, 8),
         ll(-105, 20), ll(-117, 32), ll(-125, 48), ll(-165, 60), ll(-165, 65)},
        {ll(-80, 10), ll(-50, 0), ll(-35, -7), ll(-40, -22), ll(-57, -38), ll(-70, -55), ll(-75, -45), ll(-72, -18),
         ll(-81, -5), ll(-80, 10)},
        {ll(-10, 36), ll(-10, 44), ll(0, 50), ll(10, 55), ll(25, 70), ll(60, 75), ll(100, 78), ll(140, 72), ll(180, 68),
         ll(160, 60), ll(140, 52), ll(122, 38), ll(122, 25), ll(105, 10), ll(100, 20), ll(80, 8), ll(72, 20), ll(57, 25),
         ll(45, 12), ll(35, 30), ll(25, 36), ll(10, 38), ll(-10, 36)},
        {ll(-17, 21), ll(-5, 35), ll(10, 37), ll(32, 31), ll(43, 12), ll(51, 12), ll(40, -15), ll(32, -28), ll(20, -35),
         ll(12, -18), ll(9, 4), ll(-8, 5), ll(-17, 14), ll(-17, 21)},
        {ll(114, -22), ll(130, -12), ll(142, -11), ll(153, -27), ll(146, -39), ll(135, -35), ll(115, -34), ll(114, -22)},
        {ll(-50, 60), ll(-20, 83), ll(-30, 70), ll(-50, 60)},
    };
    for (const auto &ring : land)
        graph_fillPolygon(static_cast<int>(ring.size()), ring.data(), 0, nullptr, ink({60, 150, 70}));
    // Drawn over the land, every 30 degrees; the outermost meridians are left out because they
    // would fall on the edges of the picture.
    for (int lon = -150; lon < 180; lon += 30) graph_drawVLine((lon + 180) * W / 360, 1 - H, 0, ink({110, 130, 170}));
    for (int lat = -60; lat <= 60; lat += 30) graph_drawHLine(0, W - 1, (lat - 90) * H / 180, ink({110, 130, 170}));
}

void clouds()
{
    gradient({0, 1 - H, W - 1, 0}, {70, 120, 210}, {170, 200, 240});
    const int puffs[][3] = {{40, -40, 14}, {58, -34, 18}, {78, -42, 12}, {190, -30, 12}, {206, -24, 16},
                            {224, -32, 11}, {280, -50, 9}, {292, -46, 12}, {120, -60, 8}, {132, -56, 10}};
    // The shadows of all puffs come first. Drawn puff by puff, a shadow would darken the neighbour
    // that it overlaps.
    for (const auto &p : puffs) graph_fillCircle(p[0], p[1] - 2, p[2], ink({190, 205, 230}));
    for (const auto &p : puffs) graph_fillCircle(p[0], p[1], p[2], ink({250, 250, 252}));
}

void gauge()
{
    // The centre lies 5 rows above the bottom one, and the radius brings the middle of the arc's
    // line to y = 6 - H + H - 14 = -8.
    const int cx = W / 2, cy = 6 - H, r = H - 14;
    // Arcs of three bands and the ticks, drawn as thick segments on the circle.
    const Rgb bands[3] = {{220, 60, 40}, {240, 190, 40}, {60, 190, 80}};
    // The half circle runs from left to right in 96 short pieces, 32 to each band: piece 31 still
    // takes the first colour, piece 32 the second.
    for (int i = 0; i < 96; i++) {
        const double t0 = 3.14159265 * i / 96, t1 = 3.14159265 * (i + 1) / 96;
        const int x0 = cx - static_cast<int>(r * std::cos(t0)), y0 = cy + static_cast<int>(r * std::sin(t0));
        const int x1 = cx - static_cast<int>(r * std::cos(t1)), y1 = cy + static_cast<int>(r * std::sin(t1));
        graph_drawLine(x0, y0, x1, y1, 5, ink(bands[i * 3 / 96]));
    }
    // Nine ticks divide the half circle into eight equal steps of 22.5 degrees.
    for (int i = 0; i <= 8; i++) {
        const double t = 3.14159265 * i / 8;
        graph_drawLine(cx - static_cast<int>((r - 14) * std::cos(t)), cy + static_cast<int>((r - 14) * std::sin(t)),
                       cx - static_cast<int>((r - 24) * std::cos(t)), cy + static_cast<int>((r - 24) * std::sin(t)), 1,
                       ink({230, 235, 245}));
    }
    // 6/10 and 8/10 are the sides of a right triangle with hypotenuse 1, so the needle is r - 30
    // long and points up to the right. The hub is drawn after it and hides its start.
    graph_drawLine(cx, cy, cx + (r - 30) * 6 / 10, cy + (r - 30) * 8 / 10, 2, ink({250, 250, 250}));
    graph_fillCircle(cx, cy, 6, ink({200, 205, 215}));
}

void scaleBar()
{
    Rect body = {0, -8, W - 1, -5};
    graph_fillRect(&body, ink({30, 30, 30}));
    for (int i = 0; i < 4; i++) {
        // Works on W - 2 so that the dark body shows as a border. With W = 66 the segments cover 1
        // to 16, 17 to 32, 33 to 48 and 49 to 64.
        Rect seg = {1 + i * (W - 2) / 4, -7, (i + 1) * (W - 2) / 4, -6};
        graph_fillRect(&seg, ink(i % 2 ? Rgb{30, 30, 30} : Rgb{250, 250, 250}));
    }
    for (int x : {0, W / 2, W - 1}) graph_drawVLine(x, -11, -2, ink({30, 30, 30}));
}

void spin(int phase)
{
    const Rgb colours[4] = {{255, 208, 64}, {240, 160, 40}, {220, 110, 30}, {200, 70, 30}};
    // The bar lies along the longer side. Masking the phase keeps the index inside the four
    // colours, so phase 5 is drawn like phase 1.
    if (W >= H) graph_drawLine(W / 4, -H / 2, W - 1 - W / 4, -H / 2, std::max(1, H / 3), ink(colours[phase & 3]));
    else graph_drawLine(W / 2, -W / 2, W / 2, -(H - 1 - W / 2), std::max(1, W / 2 - 1), ink(colours[phase & 3]));
}

// The pieces the turn screens turn and lay together into junction pictures: r0 an arm, r1 the
// exit arm with the route and its arrow, r2 an arm carrying the route (the way in), c0 the
// centre of a crossing, c2 a roundabout's ring. Arms run from the middle down, the way in.
// The screens read a picture back by each texel's green alone, so the colours are palette
// indices chosen by their green: road 0x2A, route 0x2F, island 0x20.
void junction(const std::string &kind)
{
    constexpr int road = 0x2A, route = 0x2F, island = 0x20;
    const int cx = W / 2, cy = -(H / 2), size = std::min(W, H);
    // Setting the lowest bit makes the widths odd, so that arms and stripe lie evenly around the
    // centre column. A size of 40 gives width 5, half 2 and stripe 3.
    const int width = std::max(3, size / 8) | 1, half = width / 2, stripe = (width / 2) | 1;
    const Rect band = {cx - half, 1 - H, cx + half, cy};
    if (kind == "c0") {
        graph_fillCircle(cx, cy, half, road);
        return;
    }
    if (kind == "c2") {
        const int ring = (size / 2 - 1) * 21 / 50;
        // The ring is the road disc with the smaller island laid over it. At size 40 the ring's
        // radius is 19 * 21 / 50 = 7, so the road reaches out to 9 and the island to 5.
        graph_fillCircle(cx, cy, ring + half, road);
        graph_fillCircle(cx, cy, std::max(1, ring - half), island);
        return;
    }
    graph_fillRect(&band, road);
    if (kind == "r0") return;
    // The exit arm's stripe stops short of the edge by this length and leaves the space to the
    // arrow, whose tip touches the bottom row. A two-character kind not named in this function is
    // drawn like r2.
    const int head = kind == "r1" ? width + 1 : 0; // the arrow's length
    const Rect line = {cx - stripe / 2, 1 - H + head, cx + stripe / 2, cy};
    graph_fillRect(&line, route);
    // Rounds off the route's end at the middle, where the stripe of another arm may join it at an
    // angle.
    graph_fillCircle(cx, cy, stripe / 2, route);
    if (head > 0) {
        PolyVertex tip[3] = {pv(cx, 1 - H), pv(cx - half - 1, 1 - H + head), pv(cx + half + 1, 1 - H + head)};
        graph_fillConvexPolygon(3, tip, route);
    }
}

void vol(Rgb colour)
{
    gradient({0, 1 - H, W - 1, 0}, {std::min(255, colour.r + 50), std::min(255, colour.g + 50), std::min(255, colour.b + 50)},
             {colour.r / 2, colour.g / 2, colour.b / 2});
    // Dark columns at both sides, drawn over the gradient.
    graph_drawVLine(0, 1 - H, 0, ink({20, 20, 20}));
    graph_drawVLine(W - 1, 1 - H, 0, ink({20, 20, 20}));
}

// The recipe must hold at least its first word. A false result means that the bitmap is to be
// thrown away, even if part of it has been painted.
bool draw(const BmEntry &e)
{
    const std::vector<std::string> &r = e.recipe;
    const std::string &kind = r[0];
    // Counts the words after the kind. When some are missing, the condition that asked is false,
    // so control falls through to the end and the unknown-recipe message follows this one.
    auto need = [&](size_t n) {
        if (r.size() >= n + 1) return true;
        std::fprintf(stderr, "bmgen: %s: %s needs %zu arguments\n", e.name.c_str(), kind.c_str(), n);
        return false;
    };
    if (kind == "glyph" && need(4)) {
        // A dash as background leaves the buffer at 0 behind the icon.
        if (r[3] != "-") gradient({0, 1 - H, W - 1, 0}, hex(r[3]), hex(r[3]));
        // The last argument is a percentage of the shorter side: 75 in a bitmap of 32 by 24 gives
        // an 18 pixel icon.
        return drawIcon(r[1], hex(r[2]), 0, 0, W, H, std::min(W, H) * std::atoi(r[4].c_str()) / 100);
    }
    if (kind == "standing" && need(3))
        return drawStandingIcon(r[1], hex(r[2]), std::min(W, H) * std::atoi(r[3].c_str()) / 100);
    if (kind == "panel" && need(5)) {
        panel(hex(r[3]), hex(r[4]));
        return drawIcon(r[1], hex(r[2]), 0, 0, W, H, std::min(W, H) * std::atoi(r[5].c_str()) / 100);
    }
    if (kind == "label" && need(5)) {
        panel(hex(r[3]), hex(r[4]));
        // The 1 asks centredText to centre the line vertically as well.
        centredText(text(r[1]), std::atoi(r[5].c_str()), hex(r[2]), 1);
        return true;
    }
    if (kind == "bar" && need(2)) {
        panel(hex(r[1]), hex(r[2]));
        return true;
    }
    if (kind == "bars" && need(4)) {
        bars(std::atoi(r[1].c_str()), std::atoi(r[2].c_str()), hex(r[3]), hex(r[4]));
        return true;
    }
    if (kind == "flag" && need(1)) return flag(r[1]);
    if (kind == "screen") {
        std::string title;
        // The remaining words are joined with single blanks, after their underscores and escapes
        // have been resolved. No further word leaves the title empty, which asks for the plain
        // background.
        for (size_t i = 1; i < r.size(); i++) title += (i > 1 ? " " : "") + text(r[i]);
        screen(title);
        return true;
    }
    if (kind == "fill" && need(1)) {
        // The window colour of most screens, so a background picture looks like the plain window.
        Rect all = {0, 1 - H, W - 1, 0};
        graph_fillRect(&all, ink(hex(r[1])));
        return true;
    }
    if (kind == "splash") return splash(), true;
    if (kind == "world") return world(), true;
    if (kind == "clouds") return clouds(), true;
    if (kind == "gauge") return gauge(), true;
    if (kind == "scale") return scaleBar(), true;
    if (kind == "spin" && need(1)) return spin(std::atoi(r[1].c_str())), true;
    if (kind == "junction" && need(1) && r[1].size() == 2) return junction(r[1]), true;
    if (kind == "vol" && need(1)) return vol(hex(r[1])), true;
    if (kind == "oneway" && need(1)) {
        // A solid arrow pointing right (angle 0), the road's direction; drawn rotated on the map.
        const int colour = ink(hex(r[1])), mid = -(H / 2);
        // The shaft ends one column inside the head, which starts at W / 2 - 1, so no seam shows
        // between them.
        Rect shaft = {0, mid - 1, W / 2, mid + 1};
        graph_fillRect(&shaft, colour);
        PolyVertex head[3] = {pv(W - 1, mid), pv(W / 2 - 1, 0), pv(W / 2 - 1, 1 - H)};
        graph_fillConvexPolygon(3, head, colour);
        return true;
    }
    if (kind == "noentry") {
        // A red disc with a white bar, readable at 17 pixels on any road colour.
        const int r = std::min(W, H) / 2 - 1;
        graph_fillCircle(W / 2, -(H / 2), r, ink({208, 32, 32}));
        // At 17 by 17 the radius is 7 and the bar covers columns 4 to 12 and three rows, which
        // leaves red at both ends.
        Rect bar = {W / 2 - r + 3, -(H / 2) - 1, W / 2 + r - 3, -(H / 2) + 1};
        graph_fillRect(&bar, ink({255, 255, 255}));
        return true;
    }
    if (kind == "step" && need(1)) {
        const int n = std::atoi(r[1].c_str());
        // Each dot takes half the height: at H = 16 they are centred on -4 and -12, so two fill
        // the bitmap and a third would lie below it.
        for (int i = 0; i < n; i++) graph_fillCircle(W / 2, -(H / 4 + i * H / 2), W / 2 - 1, ink({255, 208, 64}));
        return true;
    }
    std::fprintf(stderr, "bmgen: %s: unknown recipe %s\n", e.name.c_str(), kind.c_str());
    return false;
}

} // namespace

bool artwork_open(const std::string &iconFont, const std::string &codepoints)
{
    if (FT_Init_FreeType(&s_library) != 0 || FT_New_Face(s_library, iconFont.c_str(), 0, &s_icons) != 0) {
        std::fprintf(stderr, "bmgen: cannot open %s\n", iconFont.c_str());
        return false;
    }
    // Lines of the form: "name": e88a,
    std::ifstream in(codepoints);
    std::string line;
    while (std::getline(in, line)) {
        // Each search depends on the one before and passes npos on, so a line without a quoted
        // name and a colon behind it is skipped.
        size_t q1 = line.find('"'), q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
        size_t colon = q2 == std::string::npos ? q2 : line.find(':', q2);
        if (colon == std::string::npos) continue;
        // The number is read as hexadecimal and ends at the comma. If a name occurs twice, the
        // later line wins.
        s_codepoints[line.substr(q1 + 1, q2 - q1 - 1)] =
            static_cast<uint32_t>(std::strtoul(line.c_str() + colon + 1, nullptr, 16));
    }
    // A list that cannot be opened ends up here too, because it yields no lines.
    if (s_codepoints.empty()) std::fprintf(stderr, "bmgen: no icon names in %s\n", codepoints.c_str());
    return !s_codepoints.empty();
}

void artwork_close()
{
    // FreeType releases the faces together with the library, so s_icons needs no call of its own.
    // Icons cannot be drawn after this, and a second call does nothing.
    if (s_library) FT_Done_FreeType(s_library);
    s_library = nullptr;
}

std::vector<uint8_t> artwork_draw(const BmEntry &e)
{
    W = e.width;
    H = e.height;
    s_keyed = e.colourKey;
    const int bytes = e.depth / 8;
    // Starts out as 0, which is transparent in a keyed bitmap, so painters need to touch only what
    // should be seen. Rows follow each other without padding.
    std::vector<uint8_t> pixels(static_cast<size_t>(W * H * bytes), 0);
    GraphContext saved;
    graph_getContext(&saved);
    // Begins as a copy of the current context, so the fields not set below keep their values.
    GraphContext c = saved;
    c.pixels = pixels.data();
    c.width = W;
    c.height = H;
    c.depth = static_cast<uint32_t>(e.depth);
    c.clip = {0, 1 - H, W - 1, 0};
    // Must come before draw, since colours are converted for the depth of the current context.
    graph_setContext(&c);
    bool ok = draw(e);
    // Restored before the result is tested, so that a failed recipe does not leave the library
    // pointing into a buffer that is about to go.
    graph_setContext(&saved);
    if (!ok) return {};
    return pixels;
}
