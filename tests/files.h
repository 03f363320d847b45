#pragma once

// Whole files read and written in one call, for the tests that set up or check files on disk.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tavik::test {

// The whole file, or an empty array when it cannot be read.
inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the file's contents with bytes; false when it cannot be opened or not all are written.
inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace tavik::test
