// The language library: one build, installed as "mi<code>.so" for every language, reads
// "<code>.txt" from its own folder. Lines "[Section]" and "Ident.Key=Text"; components
// are looked up as "<Component>.Caption", ".Hint" and ".Items". No entry gives
// "#NOT AVAILABLE#", which the desktop takes as "keep your own text".
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <map>
#include <string>

#define KX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const char *const notAvailable = "#NOT AVAILABLE#";

std::string lower(std::string s)
{
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return s.substr(b, e - b);
}

class TTable {
public:
    TTable()
    {
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void *>(&lower), &info) || !info.dli_fname)
            return;
        std::string path = info.dli_fname;
        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
        std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
        // "mi" + code + ".so"
        if (file.size() < 6 || lower(file.substr(0, 2)) != "mi")
            return;
        const std::string code = lower(file.substr(2, file.find('.') - 2));
        load(folder + "/" + code + ".txt");
    }

    const std::string *find(const std::string &section, const std::string &key) const
    {
        auto it = entries.find(lower(section) + '\n' + lower(key));
        return it == entries.end() ? nullptr : &it->second;
    }

private:
    void load(const std::string &file)
    {
        std::ifstream in(file);
        std::string line, section;
        while (std::getline(in, line)) {
            line = trim(line);
            if (line.empty() || line[0] == ';')
                continue;
            if (line.front() == '[' && line.back() == ']') {
                section = lower(trim(line.substr(1, line.size() - 2)));
                continue;
            }
            const size_t eq = line.find('=');
            if (eq != std::string::npos)
                entries[section + '\n' + lower(trim(line.substr(0, eq)))] = trim(line.substr(eq + 1));
        }
    }

    std::map<std::string, std::string> entries;
};

const TTable &table()
{
    static const TTable t;
    return t;
}

// The caller's variable may hold an earlier result: it is released here, the new one
// is released by the caller (both sides use the C allocator).
void assign(char **result, const std::string &text)
{
    std::free(*result);
    *result = static_cast<char *>(std::malloc(text.size() + 1));
    std::memcpy(*result, text.c_str(), text.size() + 1);
}

void lookup(char **result, const char *section, const std::string &key)
{
    if (!result)
        return;
    const std::string *text = section ? table().find(section, key) : nullptr;
    assign(result, text ? *text : notAvailable);
}

} // namespace

KX_EXPORT void TransformSingleString(char **result, const char *section, const char *ident, const char *key,
                                     const char *)
{
    lookup(result, section, std::string(ident ? ident : "") + '.' + (key ? key : ""));
}

KX_EXPORT void TransformCaption(char **result, const char *formName, const char *componentName)
{
    lookup(result, formName, std::string(componentName ? componentName : "") + ".Caption");
}

KX_EXPORT void TransformHint(char **result, const char *formName, const char *componentName)
{
    lookup(result, formName, std::string(componentName ? componentName : "") + ".Hint");
}

KX_EXPORT void TransformList(char **result, const char *formName, const char *componentName)
{
    lookup(result, formName, std::string(componentName ? componentName : "") + ".Items");
}
