#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The station's settings file: a small INI reader and writer that keeps everything it does not
// understand (comments, blank lines, stray text, the order of sections and keys) and writes section
// and key names exactly as given, accents included. Names compare without regard to case.
//
// Every call reads the file afresh and every write replaces the whole file at once (temporary file
// + rename), so several IniFile objects on the same path, or a hand edit between two calls, never
// overwrite each other's values. A file that cannot be read, or is not INI at all, reads as empty;
// a write that cannot reach the disk returns false and leaves errorString() set.
class IniFile
{
public:
    using Values = QList<std::pair<QString, QString>>;

    explicit IniFile(const QString &fileName);

    QString fileName() const { return m_fileName; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // Decimal, or "0x" followed by up to eight hexadecimal digits (taken as a 32-bit pattern, so
    // 0xFF000008 is a negative colour value); anything else gives defaultValue.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    // Key names of the section in file order, as spelled in the file.
    QStringList readSection(const QString &section) const;
    // Keys and values of the section in file order; one read of the file for a whole section.
    Values readSectionValues(const QString &section) const;

    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    // Several keys of one section in one rewrite of the file.
    bool writeValues(const QString &section, const Values &values);
    bool deleteKey(const QString &section, const QString &key);
    bool eraseSection(const QString &section);

    // Message of the last failed write ("Unable to write to <path>" or why the name was refused).
    QString errorString() const { return m_error; }

    // The integer rule of readInteger(); *ok tells whether the text was a valid number.
    static int toInteger(const QString &text, bool *ok);

private:
    struct Document;

    bool load(Document &doc) const;
    bool store(const Document &doc);
    bool checkName(const QString &section, const QString &key, const QString &value);
    bool fail(const QString &message);

    QString m_fileName;
    QString m_error;
};
