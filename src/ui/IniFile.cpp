#include "IniFile.h"

#include "UiTexts.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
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
    QStringList lines;
    bool bom = false;
    QString eol = QStringLiteral("\n");

    // Line index of the first section of that name, or -1; *end is one past its last line.
    qsizetype findSection(const QString &section, qsizetype *end) const
    {
        QString name;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!sectionHeader(lines.at(i), &name) || !sameName(name, section))
                continue;
            qsizetype j = i + 1;
            while (j < lines.size() && !sectionHeader(lines.at(j), &name))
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
            if (entry(lines.at(i), &k, value) && sameName(k, key))
                return i;
        }
        return -1;
    }

    void setValue(const QString &section, const QString &key, const QString &value)
    {
        qsizetype end = 0;
        const qsizetype start = findSection(section, &end);
        if (start < 0) {
            if (!lines.isEmpty() && !lines.constLast().trimmed().isEmpty())
                lines.append(QString());
            lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
            lines.append(key + QLatin1Char('=') + value);
            return;
        }
        QString k;
        for (qsizetype i = start + 1; i < end; ++i) {
            if (entry(lines.at(i), &k, nullptr) && sameName(k, key)) {
                // Keep the spelling the file already uses for the key.
                lines[i] = k + QLatin1Char('=') + value;
                return;
            }
        }
        // A new key goes after the section's last non-blank line, so the blank line that
        // separates it from the next section stays where it was.
        qsizetype at = end;
        while (at > start + 1 && lines.at(at - 1).trimmed().isEmpty())
            --at;
        lines.insert(at, key + QLatin1Char('=') + value);
    }
};

IniFile::IniFile(const QString &fileName)
    : m_fileName(fileName)
{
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
    // A file saved by an editor in a one-byte code page is not valid UTF-8; reading it as Latin-1
    // keeps every byte as a character instead of turning accents into replacement marks.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        text = QString::fromLatin1(bytes);
    if (text.contains(QLatin1String("\r\n")))
        doc.eol = QStringLiteral("\r\n");
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (!text.isEmpty())
        doc.lines = text.split(QLatin1Char('\n'));
    return true;
}

bool IniFile::store(const Document &doc)
{
    QByteArray bytes;
    if (doc.bom)
        bytes += kBom;
    for (const QString &line : doc.lines)
        bytes += (line + doc.eol).toUtf8();
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(m_fileName)));
    m_error.clear();
    return true;
}

bool IniFile::fail(const QString &message)
{
    m_error = message;
    return false;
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

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    Document doc;
    load(doc);
    QString value;
    return doc.findKey(section, key, &value) >= 0 ? value : defaultValue;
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
        if (entry(doc.lines.at(i), &key, &value)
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
        return fail(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(m_fileName)));
    for (const auto &kv : values)
        doc.setValue(section, kv.first, kv.second.trimmed());
    return store(doc);
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    Document doc;
    if (!load(doc))
        return fail(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(m_fileName)));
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
        return fail(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(m_fileName)));
    bool erased = false;
    qsizetype end = 0;
    // A hand-edited file may hold the same section twice; erase every copy.
    for (qsizetype start = doc.findSection(section, &end); start >= 0; start = doc.findSection(section, &end)) {
        doc.lines.remove(start, end - start);
        erased = true;
    }
    return erased ? store(doc) : true;
}
