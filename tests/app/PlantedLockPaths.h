#pragma once
// What can stand at the instance lock's path instead of a lock: a folder, a
// FIFO, a link. Each case makes it at the path given.

#include <QDir>
#include <QFile>
#include <QString>

#include <array>

#include <sys/stat.h>

namespace vux::test {

struct PlantedLockPath {
    const char* what;
    bool (*plant)(const QString& path);
};

inline const std::array<PlantedLockPath, 3> kPlantedLockPaths{{
    {"folder", [](const QString& path) { return QDir().mkdir(path); }},
    {"fifo", [](const QString& path) { return ::mkfifo(QFile::encodeName(path), 0600) == 0; }},
    {"link", [](const QString& path) { return QFile::link("/etc/hostname", path); }},
}};

} // namespace vux::test
