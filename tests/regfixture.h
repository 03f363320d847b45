#pragma once

// Register files on disk for the register-file and tavikctl tests.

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

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace tavik::test
