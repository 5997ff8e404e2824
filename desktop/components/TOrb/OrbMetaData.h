#pragma once
// The metadata cache of a layer file: the object source's common part and the reader's tail,
// read instead of a scan while it is fresh and fits the data file.

#include <QString>
#include <functional>

class TOrbObjectSource;
class TOrbStreamReader;
class TOrbStreamWriter;

constexpr uint16_t OrbMetaDataMagic = 259;

// Fills the source from the cache of dataFile when there is one, not older than the data
// file, starting with the magic, and fitting: readTail returns false when the reader's part
// does not fit the data file, and the cache must end where the tail ends. A cache with
// another magic is deleted. On false the source is left without objects or presenters.
bool OrbLoadMetaData(TOrbObjectSource &source, const QString &dataFile, const std::function<bool(TOrbStreamReader &)> &readTail);

// Writes the cache through a temporary file and a rename; one that cannot be written is
// logged and false returned, and the caller goes on without it.
bool OrbSaveMetaData(TOrbObjectSource &source, const QString &dataFile, const std::function<void(TOrbStreamWriter &)> &writeTail);
