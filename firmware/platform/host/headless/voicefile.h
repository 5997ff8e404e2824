// Test fixtures of sound files: little-endian words and a voice file (header, the wave end
// offsets, then the samples of each wave back to back), as the unit's voice files are laid out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline void putU16(std::string &s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

inline void putU32(std::string &s, uint32_t v) {
    putU16(s, static_cast<uint16_t>(v));
    putU16(s, static_cast<uint16_t>(v >> 16));
}

// A voice file: header, the wave end offsets, then the samples of each wave back to back.
inline std::string voiceFile(uint16_t version, const std::vector<std::string> &waves,
                      const std::string &name = "Anna",
                      const std::vector<uint32_t> *ends = nullptr) {
    std::string s;
    putU16(s, version);
    putU16(s, 4); // language
    std::string field = name;
    field.resize(30, '\0');
    s += field;
    putU16(s, static_cast<uint16_t>(waves.size()));
    s += std::string(12, '\0');
    uint32_t end = 0;
    for (size_t i = 0; i < waves.size(); ++i) {
        end += static_cast<uint32_t>(waves[i].size());
        putU32(s, ends ? (*ends)[i] : end);
    }
    for (const std::string &w : waves)
        s += w;
    return s;
}
