// Draws the unit's artwork from bitmaps.txt into the bitmap resource files, checks that every
// record decodes back to its pixels, and lays all bitmaps out on a contact sheet.
//   bmgen <bitmaps.txt> <icons.ttf> <codepoints.scss> <out folder> [contact.png]
// writes <out folder>/RDQ71.bm (every bitmap) and <out folder>/splash.bm (the start-up picture).
#include "artwork.h"
#include "bmtable.h"
#include "bmwriter.h"
#include "facades.h"
#include "engine/general/gelzwd.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grbmfile.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grsimple.h"
#include "engine/graphics/grtext.h"
#include "guidef/builtinfonts.h"
#include "pngout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every record of the file decodes to exactly the pixels drawn.
bool verify(const std::vector<uint8_t> &file, const std::vector<BmRecord> &records)
{
    // Byte offset of the current record; it moves on by each record's stored size, so a wrong size
    // field derails the check of the records after it.
    size_t at = 0;
    std::vector<uint8_t> out(153600);
    for (const BmRecord &r : records) {
        // Little-endian size covering header and data. The top byte is widened to unsigned first,
        // since shifting a byte of 0x80 or more by 24 would overflow a signed int.
        uint32_t size = file[at] | file[at + 1] << 8 | file[at + 2] << 16 | static_cast<uint32_t>(file[at + 3]) << 24;
        // The data is decoded as LZW whatever the format byte says, so records passed here must
        // keep compress at true.
        uint32_t n = lzw_decompress(out.data(), static_cast<uint32_t>(out.size()), &file[at + BMFILE_HEADER_SIZE]);
        // Comparing the lengths first keeps memcmp within the expected pixels.
        if (n != r.pixels.size() || std::memcmp(out.data(), r.pixels.data(), n) != 0) {
            std::fprintf(stderr, "bmgen: %s does not decode back (%u of %zu bytes)\n", r.name.c_str(), n,
                         r.pixels.size());
            return false;
        }
        at += size;
    }
    // Bytes left over after the last record also fail the check; an empty list matches an empty
    // file.
    return at == file.size();
}

// All bitmaps at their own size on a checkerboard (showing the transparent pixels), each named.
bool contactSheet(const std::string &path, const std::vector<BmRecord> &records)
{
    const int sheetW = 1000, pad = 6;
    graph_buildPalette565();
    graph_setFontTable(fonts_builtinTable());
    // First pass: lay out in rows.
    std::vector<std::pair<int, int>> place;
    int x = pad, y = pad, rowH = 0;
    for (const BmRecord &r : records) {
        // A cell is at least 60 wide to leave room for the name, which goes in the 14 rows below
        // the picture.
        int w = std::max(r.width, 60), h = r.height + 14;
        // Three 320-wide bitmaps start at x = 6, 332 and 658; a fourth would start at 984 and pass
        // 1000, so it opens a new row. The old row height must be added to y before it is reset.
        if (x + w + pad > sheetW) x = pad, y += rowH + pad, rowH = 0;
        place.emplace_back(x, y);
        x += w + pad;
        rowH = std::max(rowH, h);
    }
    // The height is known only once all cells are placed, hence the separate drawing pass.
    const int sheetH = y + rowH + pad;
    std::vector<uint16_t> pixels(static_cast<size_t>(sheetW * sheetH));
    GraphContext c{};
    c.pixels = pixels.data();
    c.width = sheetW;
    c.height = sheetH;
    c.depth = 16;
    // The library's y grows upwards, so sheet row n is drawn at y = -n and the clip runs from 1 -
    // sheetH to 0.
    c.clip = {0, 1 - sheetH, sheetW - 1, 0};
    c.font = fonts_builtinTable()[14];
    graph_setContext(&c);
    graph_clear(graph_rgbToPixel(60, 64, 72));
    for (size_t i = 0; i < records.size(); i++) {
        const BmRecord &r = records[i];
        const int px = place[i].first, py = place[i].second;
        // The checkerboard of 4-pixel squares goes down before the bitmap, so that pixels skipped
        // by the colour key leave it visible. At xx = 5, yy = 2 the sum is 1 + 0, odd, giving the
        // lighter grey.
        for (int yy = 0; yy < r.height; yy++)
            for (int xx = 0; xx < r.width; xx++)
                graph_setPixel(px + xx, -(py + yy),
                               ((xx / 4 + yy / 4) & 1) ? graph_rgbToPixel(200, 200, 200)
                                                       : graph_rgbToPixel(150, 150, 150));
        GraphBitmap bm{};
        bm.width = static_cast<uint16_t>(r.width);
        bm.height = static_cast<uint16_t>(r.height);
        bm.depth = static_cast<uint8_t>(r.depth);
        bm.colourKey = r.colourKey;
        bm.data = r.pixels.data();
        graph_drawBitmap(&bm, px, -py, 0);
        graph_drawText(r.name.c_str(), px, -(py + r.height + 1), graph_rgbToPixel(255, 255, 255));
    }
    RgbImage image(sheetW, sheetH);
    for (int yy = 0; yy < sheetH; yy++)
        for (int xx = 0; xx < sheetW; xx++) {
            uint8_t cr, cg, cb;
            graph_pixelToRgb(&cr, &cg, &cb, pixels[static_cast<size_t>(yy * sheetW + xx)]);
            image.set(xx, yy, cr, cg, cb);
        }
    return pngout_save(path, image);
}

bool save(const std::string &path, const std::vector<BmRecord> &records)
{
    // Checked in memory before the file is opened, so a failed check leaves an existing file
    // untouched.
    std::vector<uint8_t> bytes = bmwriter_file(records);
    if (!verify(bytes, records)) return false;
    if (!bmwriter_save(path, records)) {
        std::fprintf(stderr, "bmgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // --one: every bitmap of the table into one file (the icon files of POI maps).
    bool one = argc == 6 && std::string(argv[1]) == "--one";
    // Dropping the option shifts the other arguments into their usual places: argc goes from 6 to
    // 5 and argv[4] is the output file.
    if (one) ++argv, --argc;
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr,
                     "usage: bmgen [--one] bitmaps.txt icons.ttf codepoints.scss outdir|out.bm [contact.png]\n");
        return 2;
    }
    std::vector<BmEntry> entries = bmtable_read(argv[1]);
    // One malformed line gives an empty table, which ends the run before the font is opened.
    if (entries.empty() || !artwork_open(argv[2], argv[3])) return 1;
    graph_setFontTable(fonts_builtinTable());
    graph_buildPalette565();
    std::vector<BmRecord> all, splash;
    for (const BmEntry &e : entries) {
        BmRecord r;
        r.name = e.name;
        r.width = e.width;
        r.height = e.height;
        r.depth = e.depth;
        r.colourKey = e.colourKey;
        r.pixels = artwork_draw(e);
        // A bad recipe stops everything here, before any output is written.
        if (r.pixels.empty()) return 1;
        all.push_back(r);
        if (e.name == "splash") splash.push_back(r);
    }
    artwork_close();
    if (one) {
        if (!save(argv[4], all)) return 1;
        std::printf("bmgen: %zu bitmaps in %s\n", all.size(), argv[4]);
        return 0;
    }
    const std::string dir = argv[4];
    // The files are written in order, so a failure on the second leaves the first on disk.
    if (!save(dir + "/RDQ71.bm", all) || !save(dir + "/splash.bm", splash)) return 1;
    // The sheet also shows the 3D buildings' facades, which are built into the firmware.
    std::vector<BmRecord> sheet = all;
    for (int t = 0; t < FACADE_COUNT; t++) {
        uint16_t texels[FACADE_SIZE * FACADE_SIZE];
        facade_draw(t, texels);
        BmRecord r;
        r.name = t == 0 ? "facade grey" : "facade brown";
        r.width = r.height = FACADE_SIZE;
        // Low byte first, as in the other records: texel 0xB595 is stored as 0x95, 0xB5.
        for (uint16_t v : texels) r.pixels.push_back(uint8_t(v)), r.pixels.push_back(uint8_t(v >> 8));
        sheet.push_back(r);
    }
    if (argc == 6 && !contactSheet(argv[5], sheet)) return 1;
    std::printf("bmgen: %zu bitmaps in %s/RDQ71.bm\n", all.size(), dir.c_str());
    return 0;
}
