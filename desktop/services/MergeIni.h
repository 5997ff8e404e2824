// Merging an old and a new map catalogue of a medium: maps only in the old list stay,
// and where both have a map its version decides which copy goes to the removal list.
#pragma once

#include <QString>

class TIniFile;

struct TMapVersion {
    int Major = 0; // below 0: the description cannot be read
    int Minor = 0;
    int Build = 0;
};

class TMergeIni {
public:
    // 0 when written, -5 when it stopped before writing anything. Removals is written
    // afresh: it lists what this merge retires and nothing older.
    int Merge(const QString &oldList, const QString &newList, const QString &oldAreas, const QString &newAreas,
              const QString &removals);
    // 0 equal, 1 the old one is newer, 2 the new one is newer, -1 unreadable.
    static int CompareVersions(const QString &oldDescription, const QString &newDescription);
    static TMapVersion ParseVersion(const QString &description);
    // The target's section becomes a copy of the source's (keys in file order).
    static void CopySection(const QString &section, const TIniFile &source, TIniFile &target);
};
