/*
 * Makes Tahoma at 11 pixels the application font, first registering Wine's Tahoma files when the
 * font database lacks that family.
 */
#include "StationFont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace StationFont {

bool install()
{
    const QString family = QStringLiteral("Tahoma");
    bool available = QFontDatabase::families().contains(family, Qt::CaseInsensitive);
    if (!available) {
        // The call comes before || available, so both the regular and the bold file are tried;
        // loading either one makes Tahoma available.
        for (const char *file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
            available = QFontDatabase::addApplicationFont(QString::fromLatin1(file)) >= 0 || available;
    }
    QFont font(family);
    font.setPixelSize(11);
    QApplication::setFont(font);
    return available;
}

} // namespace StationFont
