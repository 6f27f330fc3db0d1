#pragma once
// Reading the program's own files (settings, macros, skin pictures) so that
// nothing put in their place can stall the program: a file is opened without
// blocking and read only when it is a regular file. A FIFO, a device or a
// folder under the name reads as unreadable at once, where open() on a FIFO
// would wait for a writer forever.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace vux {

enum class FileReadStatus {
    Ok,
    Missing,  // no file of that name
    Failed,   // not a regular file, or unreadable
    TooLarge, // over the caller's limit: refused whole
};

FileReadStatus readRegularFile(const QString& path, QByteArray& bytes, int64_t maxBytes);

// A copy of source at target, replacing target whole (written under another
// name and renamed), with the permissions of source. False when source is no
// readable regular file of at most maxBytes, or target could not be written.
bool copyRegularFile(const QString& source, const QString& target, int64_t maxBytes);

} // namespace vux
