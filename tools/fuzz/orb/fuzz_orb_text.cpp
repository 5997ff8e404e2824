// libFuzzer harness: bytes as a text file read line by line at a block size the input picks,
// with seeks back to recorded line starts that must give the same lines again.

#include "OrbTextReader.h"
#include "fuzzorb.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzorb_start("fuzz_orb_text");
    if (size < 2)
        return 0;
    const QString name = fuzzorb_folder("text") + QStringLiteral("/f.txt");
    fuzzorb_write(name, data + 2, size - 2);
    try {
        TOrbTextReader reader(name);
        reader.SetBlockSize(1 + data[0] % 64);
        std::vector<std::pair<int32_t, QByteArray>> lines;
        QByteArray joined;
        while (!reader.Eof()) {
            QByteArray line = reader.ReadLine();
            if (reader.Eof() && line.isEmpty())
                break;
            lines.emplace_back(reader.LineStart(), line);
            joined += line;
        }
        // Every byte but the line ends (and zero bytes, passed over) is in some line.
        QByteArray text(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
        text.replace('\r', QByteArray()).replace('\n', QByteArray()).replace('\0', QByteArray());
        if (text != joined)
            __builtin_trap();
        for (size_t k = 0; k < lines.size(); k += 1 + data[1] % 7) {
            reader.Seek(lines[k].first);
            if (reader.ReadLine() != lines[k].second)
                __builtin_trap();
        }
    } catch (const EOrbException &) {
        // An empty file cannot be mapped.
    }
    return 0;
}
