// Renders the built-in bitmap fonts with FreeType from DejaVu Sans and DejaVu Sans Bold into
// the C++ source of the firmware's font table, forced to the metrics of fonts.txt.
//   fontgen <fonts.txt> <regular.ttf> <bold.ttf> <out.cpp>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct FontSpec {
    int size, bold, ascent, descent, space, digit, em, widest, boxSide, boxLeft, boxStroke;
    std::string prefix;
};

struct Glyph {
    int width = 1, height = 1, xOffset = 0, yOffset = 0, advance = 0;
    std::vector<uint8_t> ink; // width x height, 0 or 1
    bool at(int x, int y) const { return ink[static_cast<size_t>(y * width + x)] != 0; }
};

// Windows-1252 codes 128-159; 0 = undefined there.
const uint16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

uint32_t unicodeOf(int code)
{
    if (code < 32 || code == 127) return 0;
    if (code >= 128 && code < 160) return kCp1252High[code - 128];
    return static_cast<uint32_t>(code);
}

std::vector<FontSpec> readSpecs(const char *path)
{
    std::vector<FontSpec> specs;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        FontSpec f;
        s >> f.size >> f.bold >> f.ascent >> f.descent >> f.space >> f.digit >> f.em >> f.widest >>
            f.boxSide >> f.boxLeft >> f.boxStroke >> f.prefix;
        if (s) specs.push_back(f);
    }
    return specs;
}

Glyph render(FT_Face face, uint32_t unicode)
{
    Glyph g;
    FT_UInt index = FT_Get_Char_Index(face, unicode);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0)
        return g;
    const FT_Bitmap &b = face->glyph->bitmap;
    g.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    if (b.width == 0 || b.rows == 0) {
        g.ink.assign(1, 0);
        return g;
    }
    g.width = static_cast<int>(b.width);
    g.height = static_cast<int>(b.rows);
    g.xOffset = face->glyph->bitmap_left;
    g.yOffset = face->glyph->bitmap_top;
    g.ink.resize(static_cast<size_t>(g.width * g.height));
    for (int y = 0; y < g.height; y++)
        for (int x = 0; x < g.width; x++)
            g.ink[static_cast<size_t>(y * g.width + x)] = (b.buffer[y * b.pitch + x / 8] >> (7 - x % 8)) & 1;
    return g;
}

// Crops or pads (evenly on both sides) to the given size, keeping the ink centred.
void fit(Glyph &g, int width, int height)
{
    Glyph out;
    out.width = width;
    out.height = height;
    out.ink.assign(static_cast<size_t>(width * height), 0);
    int dx = (width - g.width) / 2, dy = (height - g.height) / 2;
    for (int y = 0; y < g.height; y++)
        for (int x = 0; x < g.width; x++)
            if (x + dx >= 0 && x + dx < width && y + dy >= 0 && y + dy < height && g.at(x, y))
                out.ink[static_cast<size_t>((y + dy) * width + x + dx)] = 1;
    out.xOffset = g.xOffset - dx;
    out.yOffset = g.yOffset + dy;
    out.advance = g.advance;
    g = out;
}

// Drops rows above the cell's top and below its bottom.
void clampToCell(Glyph &g, const FontSpec &f)
{
    // Marks wholly below the baseline (the underscore) move up rather than lose their ink.
    int excess = (g.height - g.yOffset) - f.descent;
    if (excess > 0 && g.yOffset <= 0) g.yOffset += excess;
    int top = std::max(0, g.yOffset - f.ascent);                        // rows above the top row
    int bottom = std::max(0, (g.height - g.yOffset) - f.descent);       // rows below the bottom
    if (top == 0 && bottom == 0) return;
    int height = std::max(1, g.height - top - bottom);
    std::vector<uint8_t> ink(g.ink.begin() + top * g.width, g.ink.begin() + (top + height) * g.width);
    g.ink = ink;
    g.height = height;
    g.yOffset -= top;
}

Glyph missingBox(const FontSpec &f)
{
    Glyph g;
    g.width = g.height = f.boxSide;
    g.xOffset = f.boxLeft;
    g.yOffset = f.boxSide;
    g.advance = f.ascent;
    g.ink.assign(static_cast<size_t>(f.boxSide * f.boxSide), 0);
    for (int y = 0; y < f.boxSide; y++)
        for (int x = 0; x < f.boxSide; x++)
            if (x < f.boxStroke || y < f.boxStroke || x >= f.boxSide - f.boxStroke || y >= f.boxSide - f.boxStroke)
                g.ink[static_cast<size_t>(y * f.boxSide + x)] = 1;
    return g;
}

// Pixel sizes: the largest height whose capitals are about 0.7 of the ascent (room above for
// accents) and whose descenders stay in the cell, and the width whose digit advance is
// nearest the table's.
void chooseSize(FT_Face face, const FontSpec &f)
{
    const int capHeight = (f.ascent * 7 + 5) / 10;
    int best = 6;
    for (int ppem = 6; ppem <= 48; ppem++) {
        FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(ppem), static_cast<FT_UInt>(ppem));
        int top = 0, below = 0;
        for (const char *c = "AHEbdfghjklpqy"; *c; c++) {
            Glyph g = render(face, static_cast<uint8_t>(*c));
            if (*c >= 'A' && *c <= 'Z') top = std::max(top, g.yOffset);
            below = std::max(below, g.height - g.yOffset);
        }
        if (top <= capHeight && below <= f.descent) best = ppem;
    }
    int bestWidth = best, bestError = 1000;
    for (int w = 4; w <= 2 * best; w++) {
        FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(w), static_cast<FT_UInt>(best));
        int e = std::abs(render(face, '0').advance - f.digit);
        if (e < bestError) bestError = e, bestWidth = w;
    }
    FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(bestWidth), static_cast<FT_UInt>(best));
    std::fprintf(stderr, "fontgen: %s%s %dx%d ppem\n", f.prefix.c_str(), f.bold ? " bold" : "", bestWidth, best);
}

std::vector<Glyph> buildFont(FT_Face face, const FontSpec &f, bool first)
{
    chooseSize(face, f);
    std::vector<Glyph> glyphs(256);
    for (int code = 0; code < 256; code++) {
        uint32_t u = unicodeOf(code);
        Glyph g;
        if (code == 32 || code == 160) {
            g.ink.assign(1, 0);
            g.advance = f.space;
        } else if (u == 0 || FT_Get_Char_Index(face, u) == 0) {
            g = missingBox(f);
        } else {
            g = render(face, u);
            clampToCell(g, f);
            if (g.xOffset < -2) g.xOffset = -2;
            if (code >= '0' && code <= '9') {
                // Tabular digits: centre the ink in the table's advance.
                g.xOffset = (f.digit - g.width) / 2;
                g.advance = f.digit;
            }
            if (code == 'M') g.advance = f.em;
            g.advance = std::clamp(g.advance, 1, f.widest);
        }
        glyphs[static_cast<size_t>(code)] = g;
    }
    if (first) {
        // The default font's 'A' and 'g' have fixed boxes that layouts were measured with.
        Glyph &a = glyphs['A'];
        fit(a, 7, 9);
        a.xOffset = 0, a.yOffset = 9, a.advance = 8;
        Glyph &g = glyphs['g'];
        fit(g, 6, 10);
        g.yOffset = 7;
    }
    return glyphs;
}

void writeFont(FILE *out, int n, const FontSpec &f, const std::vector<Glyph> &glyphs)
{
    for (int code = 0; code < 256; code++) {
        const Glyph &g = glyphs[static_cast<size_t>(code)];
        int stride = (g.width + 7) / 8;
        std::fprintf(out, "static const uint8_t f%d_%03d[] = {", n, code);
        for (int y = 0; y < g.height; y++)
            for (int b = 0; b < stride; b++) {
                int byte = 0;
                for (int bit = 0; bit < 8; bit++) {
                    int x = b * 8 + bit;
                    if (x < g.width && g.at(x, y)) byte |= 0x80 >> bit;
                }
                std::fprintf(out, "%s0x%02x", (y || b) ? "," : "", byte);
            }
        std::fprintf(out, "};\n");
        std::fprintf(out,
                     "static const GraphBitmap f%d_b%03d = {nullptr, nullptr, %d, %d, 1, \"%s%03d\", f%d_%03d, 1, 0, 0};\n",
                     n, code, g.width, g.height, f.prefix.c_str(), code, n, code);
        std::fprintf(out, "static const GraphGlyph f%d_g%03d = {%d, %d, %d, %d, %d, 0, &f%d_b%03d};\n", n, code,
                     g.width, g.height, g.xOffset, g.yOffset, g.advance, n, code);
    }
    std::fprintf(out, "static GraphFont font%d = {{", n);
    for (int code = 0; code < 256; code++) std::fprintf(out, "%s&f%d_g%03d", code ? "," : "", n, code);
    std::fprintf(out, "}, \"Tahoma\", %d, %d, 0, %d, %d};\n\n", f.size, f.bold, f.ascent, f.descent);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: fontgen fonts.txt regular.ttf bold.ttf out.cpp\n");
        return 2;
    }
    std::vector<FontSpec> specs = readSpecs(argv[1]);
    FT_Library library;
    FT_Face faces[2];
    if (specs.size() != 15 || FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[2], 0, &faces[0]) != 0 ||
        FT_New_Face(library, argv[3], 0, &faces[1]) != 0) {
        std::fprintf(stderr, "fontgen: cannot read the font table or the faces\n");
        return 1;
    }
    std::string tmp = std::string(argv[4]) + ".tmp";
    FILE *out = std::fopen(tmp.c_str(), "w");
    if (!out) return 1;
    std::fprintf(out, "// Generated by tools/fontgen from DejaVu Sans; do not edit.\n"
                      "#include \"guidef/builtinfonts.h\"\n\n"
                      "#include \"engine/graphics/grbitmap.h\"\n\n");
    for (size_t i = 0; i < specs.size(); i++)
        writeFont(out, static_cast<int>(i), specs[i], buildFont(faces[specs[i].bold ? 1 : 0], specs[i], i == 0));
    std::fprintf(out, "static GraphFont *const s_table[] = {");
    for (size_t i = 0; i < specs.size(); i++) std::fprintf(out, "&font%zu, ", i);
    std::fprintf(out, "nullptr};\n\nGraphFont *const *fonts_builtinTable() { return s_table; }\n");
    bool ok = std::fclose(out) == 0;
    FT_Done_FreeType(library);
    return ok && std::rename(tmp.c_str(), argv[4]) == 0 ? 0 : 1;
}
