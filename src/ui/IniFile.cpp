#include "IniFile.h"

#include "CodePage1250.h"
#include "DiskFile.h"
#include "UiTexts.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

bool sameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// "[Name]" with any blanks around; text after the closing bracket is ignored, as hand-written
// files sometimes carry a comment there.
bool sectionHeader(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    *name = t.mid(1, close - 1).trimmed();
    return true;
}

// "key = value"; comment lines and lines without a key are not entries.
bool entry(const QString &line, QString *key, QString *value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    *key = t.left(eq).trimmed();
    if (key->isEmpty())
        return false;
    if (value)
        *value = t.mid(eq + 1).trimmed();
    return true;
}

} // namespace

struct IniFile::Document
{
    struct Line
    {
        QString text;
        QByteArray raw;            // the bytes read, without the line end
        bool fromCodePage = false; // not UTF-8: read as Windows-1250
        bool changed = false;      // set by the station: written as UTF-8, not as raw

        static Line made(const QString &text) { return Line{text, QByteArray(), false, true}; }
    };

    QList<Line> lines;
    bool bom = false;
    QByteArray eol = "\n";
    bool changed = false; // anything to write at all

    const QString &text(qsizetype i) const { return lines.at(i).text; }

    // Line index of the first section of that name, or -1; *end is one past its last line.
    qsizetype findSection(const QString &section, qsizetype *end) const
    {
        QString name;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!sectionHeader(text(i), &name) || !sameName(name, section))
                continue;
            qsizetype j = i + 1;
            while (j < lines.size() && !sectionHeader(text(j), &name))
                ++j;
            *end = j;
            return i;
        }
        *end = -1;
        return -1;
    }

    qsizetype findKey(const QString &section, const QString &key, QString *value = nullptr) const
    {
        qsizetype end = 0;
        const qsizetype start = findSection(section, &end);
        if (start < 0)
            return -1;
        QString k;
        for (qsizetype i = start + 1; i < end; ++i) {
            if (entry(text(i), &k, value) && sameName(k, key))
                return i;
        }
        return -1;
    }

    void setValue(const QString &section, const QString &key, const QString &value)
    {
        qsizetype end = 0;
        const qsizetype start = findSection(section, &end);
        if (start < 0) {
            changed = true;
            if (!lines.isEmpty() && !lines.constLast().text.trimmed().isEmpty())
                lines.append(Line::made(QString()));
            lines.append(Line::made(QLatin1Char('[') + section + QLatin1Char(']')));
            lines.append(Line::made(key + QLatin1Char('=') + value));
            return;
        }
        QString k;
        QString old;
        for (qsizetype i = start + 1; i < end; ++i) {
            if (entry(text(i), &k, &old) && sameName(k, key)) {
                // A value the file already holds is not rewritten: the line keeps its bytes.
                if (old == value)
                    return;
                // Keep the spelling the file already uses for the key.
                lines[i] = Line::made(k + QLatin1Char('=') + value);
                changed = true;
                return;
            }
        }
        // A new key goes after the section's last non-blank line, so the blank line that
        // separates it from the next section stays where it was.
        qsizetype at = end;
        while (at > start + 1 && text(at - 1).trimmed().isEmpty())
            --at;
        lines.insert(at, Line::made(key + QLatin1Char('=') + value));
        changed = true;
    }
};

namespace {

IniFile::WriteReporter &writeReporter()
{
    static IniFile::WriteReporter reporter;
    return reporter;
}

// One line's bytes as text: UTF-8 when they are valid UTF-8, else the Windows code page. Deciding
// line by line keeps one stray byte from changing how the rest of the file reads.
QString decodeLine(const QByteArray &raw, bool *fromCodePage)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(raw);
    *fromCodePage = utf8.hasError();
    return *fromCodePage ? CodePage1250::toUnicode(raw) : text;
}

} // namespace

IniFile::IniFile(const QString &fileName)
    : m_fileName(fileName)
{
}

IniFile::WriteReporter IniFile::setWriteReporter(WriteReporter reporter)
{
    return std::exchange(writeReporter(), std::move(reporter));
}

bool IniFile::hasWriteReporter()
{
    return bool(writeReporter());
}

bool IniFile::load(Document &doc) const
{
    doc = Document();
    QFile file(m_fileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    if (bytes.startsWith(kBom)) {
        doc.bom = true;
        bytes.remove(0, kBom.size());
    }
    if (bytes.contains("\r\n"))
        doc.eol = "\r\n";
    // Lines end with CR LF, LF or a lone CR (an old Mac editor).
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = at;
        while (end < bytes.size() && bytes.at(end) != '\n' && bytes.at(end) != '\r')
            ++end;
        Document::Line line;
        line.raw = bytes.mid(at, end - at);
        line.text = decodeLine(line.raw, &line.fromCodePage);
        doc.lines.append(line);
        at = end + (bytes.mid(end, 2) == "\r\n" ? 2 : 1);
    }
    return true;
}

bool IniFile::store(const Document &doc)
{
    QByteArray bytes;
    if (doc.bom)
        bytes += kBom;
    for (const Document::Line &line : doc.lines)
        bytes += (line.changed ? line.text.toUtf8() : line.raw) + doc.eol;
    QString reason;
    if (!DiskFile::replace(m_fileName, bytes, &reason))
        return fail(UiTexts::SettingsNotWritten.arg(QDir::toNativeSeparators(m_fileName), reason));
    m_error.clear();
    if (writeReporter())
        writeReporter()(m_fileName, QString());
    return true;
}

bool IniFile::fail(const QString &message)
{
    m_error = message;
    if (writeReporter())
        writeReporter()(m_fileName, message);
    return false;
}

bool IniFile::failUnreadable()
{
    return fail(UiTexts::SettingsNotWritten.arg(QDir::toNativeSeparators(m_fileName), UiTexts::SettingsUnreadable));
}

bool IniFile::checkName(const QString &section, const QString &key, const QString &value)
{
    // Names and values that would read back as something else are refused instead of written.
    const auto hasBreak = [](const QString &s) {
        return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
    };
    if (section.trimmed().isEmpty() || section.trimmed() != section || section.contains(QLatin1Char(']'))
        || hasBreak(section))
        return fail(UiTexts::BadSectionName.arg(section, m_fileName));
    if (key.trimmed().isEmpty() || key.trimmed() != key || key.contains(QLatin1Char('='))
        || key.startsWith(QLatin1Char('[')) || key.startsWith(QLatin1Char(';'))
        || key.startsWith(QLatin1Char('#')) || hasBreak(key))
        return fail(UiTexts::BadKeyName.arg(key, section, m_fileName));
    if (hasBreak(value))
        return fail(UiTexts::ValueWithLineBreak.arg(key, section, m_fileName));
    return true;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue,
                            bool *fromCodePage) const
{
    Document doc;
    load(doc);
    QString value;
    const qsizetype at = doc.findKey(section, key, &value);
    if (fromCodePage)
        *fromCodePage = at >= 0 && doc.lines.at(at).fromCodePage;
    return at >= 0 ? value : defaultValue;
}

int IniFile::toInteger(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = t.mid(2);
        *ok = !digits.isEmpty() && digits.size() <= 8;
        for (const QChar c : digits)
            *ok = *ok && (c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')));
        return *ok ? int(digits.toUInt(nullptr, 16)) : 0;
    }
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            && !(i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')) && t.size() > 1)) {
            *ok = false;
            return 0;
        }
    }
    return t.toInt(ok, 10);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    const int value = toInteger(readString(section, key), &ok);
    return ok ? value : defaultValue;
}

bool IniFile::sectionExists(const QString &section) const
{
    Document doc;
    load(doc);
    qsizetype end = 0;
    return doc.findSection(section, &end) >= 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    Document doc;
    load(doc);
    return doc.findKey(section, key) >= 0;
}

QStringList IniFile::readSection(const QString &section) const
{
    QStringList keys;
    for (const auto &kv : readSectionValues(section))
        keys.append(kv.first);
    return keys;
}

IniFile::Values IniFile::readSectionValues(const QString &section) const
{
    Document doc;
    load(doc);
    Values values;
    qsizetype end = 0;
    const qsizetype start = doc.findSection(section, &end);
    if (start < 0)
        return values;
    QString key, value;
    for (qsizetype i = start + 1; i < end; ++i) {
        // A key written twice reads as its first occurrence, as readString() does.
        if (entry(doc.text(i), &key, &value)
            && std::none_of(values.cbegin(), values.cend(), [&](const auto &kv) { return sameName(kv.first, key); }))
            values.append({key, value});
    }
    return values;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    return writeValues(section, {{key, value}});
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeValues(const QString &section, const Values &values)
{
    for (const auto &kv : values) {
        if (!checkName(section, kv.first, kv.second))
            return false;
    }
    Document doc;
    // Never replace a file we could not read: its other sections would be lost.
    if (!load(doc))
        return failUnreadable();
    for (const auto &kv : values)
        doc.setValue(section, kv.first, kv.second.trimmed());
    // Values the file already holds are not written again: nothing to risk on a full disk.
    if (!doc.changed) {
        m_error.clear();
        return true;
    }
    return store(doc);
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    Document doc;
    if (!load(doc))
        return failUnreadable();
    const qsizetype at = doc.findKey(section, key);
    if (at < 0)
        return true;
    doc.lines.removeAt(at);
    return store(doc);
}

bool IniFile::eraseSection(const QString &section)
{
    Document doc;
    if (!load(doc))
        return failUnreadable();
    bool erased = false;
    qsizetype end = 0;
    // A hand-edited file may hold the same section twice; erase every copy.
    for (qsizetype start = doc.findSection(section, &end); start >= 0; start = doc.findSection(section, &end)) {
        doc.lines.remove(start, end - start);
        erased = true;
    }
    return erased ? store(doc) : true;
}
