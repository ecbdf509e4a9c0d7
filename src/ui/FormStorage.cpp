/*
 * Saves a window's placement and registered values into one section of an INI file and reads them
 * back. Properties are registered as getter and setter pairs (plain integers, colours, or fonts
 * spread over nine keys) and kept in registration order. restore() reads the section once, applies
 * only values that parse and differ, and collects unreadable entries into an error text; save()
 * writes the whole section. The form* calls track showing, so the window is saved on close only if
 * it was ever shown, and on destruction only if shown since the last save.
 */
#include "FormStorage.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "UiTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

namespace {

// Bumped when the stored layout changes meaning; older sections are then ignored.
constexpr int kFormVersion = 0;

// The Windows show-state numbers the file has always used.
constexpr int kShowNormal = 1;
// Written under ShowCmd by save(); restore() does not read ShowCmd back.
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;

// The order of these suffixes is also the order of the texts built in save(), which are matched to
// them by index.
const QStringList kFontAttributes{
    QStringLiteral("Charset"), QStringLiteral("Color"), QStringLiteral("Height"),
    QStringLiteral("Name"), QStringLiteral("Orientation"), QStringLiteral("Pitch"),
    QStringLiteral("Size"), QStringLiteral("Style"), QStringLiteral("Quality"),
};

QString rectText(int left, int top, int right, int bottom)
{
    return QStringLiteral("%1,%2,%3,%4").arg(left).arg(top).arg(right).arg(bottom);
}

// Needs exactly four integers. It fills r in left, top, right, bottom order and stops at the first
// bad one.
bool parseRect(const QString &text, int *r)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        r[i] = IniFile::toInteger(parts.at(i), &ok);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

FormStorage::FormStorage(QWidget *form, IniFile *file, const QString &section)
    : m_form(form)
    , m_file(file)
    , m_section(section)
{
}

// The owned file is created first and m_file points at it, so the rest of the class works through
// m_file with either constructor.
FormStorage::FormStorage(QWidget *form, const QString &fileName, const QString &section)
    : m_form(form)
    , m_ownFile(std::make_unique<IniFile>(fileName))
    , m_file(m_ownFile.get())
    , m_section(section)
{
}

FormStorage::~FormStorage() = default;

QString FormStorage::defaultFileName()
{
    // Falls back to the generic configuration folder when no application-specific one is
    // available.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return folder + QLatin1Char('/') + AppPaths::exeBaseName() + QStringLiteral(".INI");
}

int FormStorage::screenPixelsPerInch()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Uses 96 when there is no primary screen.
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

void FormStorage::addInt(const QString &key, std::function<int()> get, std::function<void(int)> set)
{
    m_properties.append({key, Kind::Int, std::move(get), std::move(set), {}, {}});
}

void FormStorage::addInt(const QString &key, QObject *object, const char *property)
{
    // A QPointer, so a destroyed target reads as 0 and its writes are dropped.
    const QPointer<QObject> target(object);
    const QByteArray name(property);
    addInt(
        key, [target, name] { return target ? target->property(name.constData()).toInt() : 0; },
        [target, name](int value) {
            if (target)
                target->setProperty(name.constData(), value);
        });
}

void FormStorage::addColor(const QString &key, std::function<qint32()> get, std::function<void(qint32)> set)
{
    // Colours share the integer getter and setter slots, and only Kind tells them apart.
    m_properties.append({key, Kind::Color, std::move(get), std::move(set), {}, {}});
}

void FormStorage::addFont(const QString &key, std::function<FontValue()> get,
                          std::function<void(const FontValue &)> set)
{
    m_properties.append({key, Kind::Font, {}, {}, std::move(get), std::move(set)});
}

bool FormStorage::restore()
{
    m_error.clear();
    // One read of the section; the lookups below then cost nothing on disk.
    const IniFile::Values values = m_file->readSectionValues(m_section);
    // Keys compare without regard to case, and the first match wins.
    const Lookup find = [&values](const QString &key, QString *value) {
        for (const auto &kv : values) {
            if (QString::compare(kv.first, key, Qt::CaseInsensitive) == 0) {
                *value = kv.second;
                return true;
            }
        }
        return false;
    };

    QString text;
    bool ok = true;
    // A missing FormVersion counts as 0. An unreadable one sets ok to false, which skips the
    // version check, so restoring goes ahead.
    const int version = find(QStringLiteral("FormVersion"), &text) ? IniFile::toInteger(text, &ok) : 0;
    // A section older than kFormVersion is left alone and counts as success.
    if (ok && version < kFormVersion)
        return true;

    QStringList skipped;
    if (m_form)
        restorePlacement(find, &skipped);
    for (const Property &p : m_properties) {
        if (p.kind == Kind::Font) {
            restoreFont(p, find, &skipped);
            continue;
        }
        if (!find(p.key, &text))
            continue;
        const int value = IniFile::toInteger(text, &ok);
        if (!ok) {
            skipped.append(p.key + QLatin1Char('=') + text);
            continue;
        }
        // The setter runs only for a changed value, so unchanged properties trigger no updates.
        if (value != p.getInt())
            p.setInt(value);
    }
    if (skipped.isEmpty())
        return true;
    // Every readable value has already been applied; the error lists only the skipped "key=text"
    // entries.
    m_error = UiTexts::UnreadableLayoutValues
                  .arg(m_section, QDir::toNativeSeparators(m_file->fileName()), skipped.join(QStringLiteral(", ")));
    return false;
}

void FormStorage::restorePlacement(const Lookup &find, QStringList *skipped)
{
    QString norm, minMax, ppiText;
    const bool hasNorm = find(QStringLiteral("NormPos"), &norm);
    // Nothing is done when neither rectangle is stored.
    if (!hasNorm && !find(QStringLiteral("MinMaxPos"), &minMax))
        return;
    // A position saved at another pixels-per-inch would put the window somewhere unexpected.
    if (find(QStringLiteral("PixelsPerInch"), &ppiText)) {
        bool ok = false;
        const int ppi = IniFile::toInteger(ppiText, &ok);
        if (!ok) {
            skipped->append(QStringLiteral("PixelsPerInch=") + ppiText);
            return;
        }
        // A matching or absent PixelsPerInch lets the position through.
        if (ppi != screenPixelsPerInch())
            return;
    }
    // With only MinMaxPos there is no rectangle to apply; its presence served only to report an
    // unreadable PixelsPerInch.
    if (!hasNorm)
        return;
    int r[4];
    if (!parseRect(norm, r)) {
        skipped->append(QStringLiteral("NormPos=") + norm);
        return;
    }
    const int left = r[0], top = r[1], right = r[2], bottom = r[3];
    // An empty or inverted rectangle is ignored.
    if (left >= right)
        return;
    // NormPos is the outer rectangle; resize() wants the client size inside the frame.
    const QSize frame = m_form->frameGeometry().size() - m_form->geometry().size();
    m_form->move(left, top);
    // Example: NormPos "100,50,900,650" with a 16x39 frame moves the window to (100,50) and
    // resizes it to 784x561. A negative size becomes 0.
    m_form->resize(qMax(0, right - left - frame.width()), qMax(0, bottom - top - frame.height()));
}

void FormStorage::restoreFont(const Property &p, const Lookup &find, QStringList *skipped)
{
    const FontValue current = p.getFont();
    FontValue font = current;
    bool heightRead = false;
    int size = 0;
    bool sizeRead = false;
    // Every attribute is optional. A missing key keeps the current value, and an unreadable one is
    // added to skipped and also keeps it.
    for (const QString &attribute : kFontAttributes) {
        const QString key = p.key + attribute;
        QString text;
        if (!find(key, &text))
            continue;
        bool ok = false;
        if (attribute == QLatin1String("Charset")) {
            const int v = IniFile::toInteger(text, &ok);
            if (ok)
                font.charset = v;
        } else if (attribute == QLatin1String("Color")) {
            const int v = IniFile::toInteger(text, &ok);
            if (ok)
                font.color = v;
        } else if (attribute == QLatin1String("Height")) {
            const int v = IniFile::toInteger(text, &ok);
            if (ok)
                font.height = v;
            // Only a readable Height counts; a bad one lets Size take over below.
            heightRead = ok;
        } else if (attribute == QLatin1String("Name")) {
            // An empty Name is treated as unreadable.
            ok = !text.isEmpty();
            if (ok)
                font.name = text;
        } else if (attribute == QLatin1String("Orientation")) {
            const int v = IniFile::toInteger(text, &ok);
            if (ok)
                font.orientation = v;
        } else if (attribute == QLatin1String("Pitch")) {
            // The parsers write only on success, so a bad Pitch, Style or Quality text keeps the
            // current value.
            ok = FontValue::parsePitch(text, &font.pitch);
        } else if (attribute == QLatin1String("Size")) {
            size = IniFile::toInteger(text, &ok);
            sizeRead = ok;
        } else if (attribute == QLatin1String("Style")) {
            ok = FontValue::parseStyle(text, &font.style);
        } else if (attribute == QLatin1String("Quality")) {
            ok = FontValue::parseQuality(text, &font.quality);
        }
        if (!ok)
            skipped->append(key + QLatin1Char('=') + text);
    }
    // Height is the exact pixel size; Size (points) only stands in when Height is missing or bad.
    if (!heightRead && sizeRead)
        font.setSize(size, screenPixelsPerInch());
    // The setter runs only if some attribute actually changed.
    if (!(font == current))
        p.setFont(font);
}

bool FormStorage::save(bool destroying)
{
    m_error.clear();
    IniFile::Values values;
    values.append({QStringLiteral("FormVersion"), QString::number(kFormVersion)});
    if (m_form) {
        const bool minimized = m_form->isMinimized();
        const bool maximized = m_form->isMaximized();
        QRect outer = m_form->frameGeometry();
        // For a minimized or maximized window the frame geometry is not the size it returns to.
        // Instead, the normal geometry is widened by the current frame margins, measured between
        // geometry() and frameGeometry().
        if (minimized || maximized) {
            // The normal rectangle is what the window returns to; add the frame around it.
            const QRect inner = m_form->normalGeometry();
            const QMargins frame(m_form->geometry().left() - outer.left(), m_form->geometry().top() - outer.top(),
                                 outer.right() - m_form->geometry().right(),
                                 outer.bottom() - m_form->geometry().bottom());
            outer = inner.marginsAdded(frame);
        }
        // Flags and MinMaxPos are always written with fixed values.
        values.append({QStringLiteral("Flags"), QStringLiteral("0")});
        values.append({QStringLiteral("ShowCmd"),
                       QString::number(minimized ? kShowMinimized : maximized ? kShowMaximized : kShowNormal)});
        values.append({QStringLiteral("PixelsPerInch"), QString::number(screenPixelsPerInch())});
        values.append({QStringLiteral("MinMaxPos"), rectText(-1, -1, -1, -1)});
        // Right and bottom are left+width and top+height, one past the last pixel. An 800x600
        // window at (100,50) gives "100,50,900,650", which restorePlacement subtracts back into a
        // width and height.
        values.append({QStringLiteral("NormPos"), rectText(outer.left(), outer.top(), outer.left() + outer.width(),
                                                           outer.top() + outer.height())});
    }
    // Visible is 1 only in the save made while the window is being destroyed.
    values.append({QStringLiteral("Visible"), destroying ? QStringLiteral("1") : QStringLiteral("0")});
    const int ppi = screenPixelsPerInch();
    for (const Property &p : m_properties) {
        if (p.kind != Kind::Font) {
            // Integers and colours are both written as plain decimal numbers.
            values.append({p.key, QString::number(p.getInt())});
            continue;
        }
        const FontValue f = p.getFont();
        const QStringList texts{
            QString::number(f.charset), QString::number(f.color), QString::number(f.height),
            f.name, QString::number(f.orientation), FontValue::pitchText(f.pitch),
            QString::number(f.size(ppi)), FontValue::styleText(f.style), FontValue::qualityText(f.quality),
        };
        for (int i = 0; i < kFontAttributes.size(); ++i)
            values.append({p.key + kFontAttributes.at(i), texts.at(i)});
    }
    // The default file lives in a configuration folder that may not exist yet on a new machine.
    QDir().mkpath(QFileInfo(m_file->fileName()).absolutePath());
    // On failure the file's own error text becomes m_error and the shown-since-save flag stays
    // set, so formDestroying will try again.
    if (!m_file->writeValues(m_section, values)) {
        m_error = m_file->errorString();
        return false;
    }
    // After any successful save, including the one on close, formDestroying skips saving unless
    // the window is shown again.
    m_shownSinceSave = false;
    return true;
}

bool FormStorage::formShown()
{
    m_everShown = true;
    m_shownSinceSave = true;
    // The first show restores the stored layout; formShownAgain only marks the window as shown.
    return restore();
}

void FormStorage::formShownAgain()
{
    m_everShown = true;
    m_shownSinceSave = true;
}

bool FormStorage::formClosing()
{
    // A window that was never shown is not saved, and its stored layout is left as it was.
    return m_everShown ? save(false) : true;
}

bool FormStorage::formDestroying()
{
    return m_shownSinceSave ? save(true) : true;
}
