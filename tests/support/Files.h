#pragma once
// Whole files, as tests compare and plant them.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace vux::test {

// What the file at path holds; "<missing>" for one that cannot be read, so
// that a missing file never passes for an empty one.
inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Makes the file at path hold bytes; a file that cannot be written is a test
// failure.
inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

} // namespace vux::test
