#pragma once

#include <QByteArray>
#include <QString>

// The Hungarian Windows code page (Windows-1250): what a settings file written by a Windows editor
// or program holds. Bytes below 0x80 are ASCII; the five bytes the code page leaves undefined
// become U+FFFD.
namespace CodePage1250 {

QString toUnicode(const QByteArray &bytes);

} // namespace CodePage1250
