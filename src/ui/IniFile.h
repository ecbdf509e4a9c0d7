#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include <utility>

// The station's settings file: a small INI reader and writer that keeps everything it does not
// understand (comments, blank lines, stray text, the order of sections and keys) and writes section
// and key names exactly as given, accents included. Names compare without regard to case.
//
// Every call reads the file afresh and every write replaces the whole file at once (temporary file,
// written and synced, then renamed), so several IniFile objects on the same path, or a hand edit
// between two calls, never overwrite each other's values, and a write the disk refuses leaves the
// old file as it was. A file that cannot be read, or is not INI at all, reads as empty; a write that
// cannot reach the disk returns false and leaves errorString() set (in Hungarian, with the reason).
//
// Each line is read as UTF-8; a line that is not valid UTF-8 is read, alone, as Windows-1250 (what
// a settings file written on Windows holds). Lines the station did not change are written back byte
// for byte, whatever their encoding; changed and new lines are written as UTF-8.
class IniFile
{
public:
    using Values = QList<std::pair<QString, QString>>;
    // Told about every write to any settings file: the file and, when it failed, why (empty when
    // it succeeded). The station points it at the event memo and the error log.
    using WriteReporter = std::function<void(const QString &fileName, const QString &error)>;

    explicit IniFile(const QString &fileName);

    QString fileName() const { return m_fileName; }

    // *fromCodePage, when given, tells whether the value's line was not UTF-8 and was read as
    // Windows-1250 instead (false when the key is missing).
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {},
                       bool *fromCodePage = nullptr) const;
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

    // Message of the last failed write (the file and why, or why the name was refused).
    QString errorString() const { return m_error; }

    // The integer rule of readInteger(); *ok tells whether the text was a valid number.
    static int toInteger(const QString &text, bool *ok);

    // One reporter for the whole process; returns the previous one. An empty function removes it.
    static WriteReporter setWriteReporter(WriteReporter reporter);
    static bool hasWriteReporter();

private:
    struct Document;

    bool load(Document &doc) const;
    bool store(const Document &doc);
    bool checkName(const QString &section, const QString &key, const QString &value);
    bool fail(const QString &message);
    bool failUnreadable();

    QString m_fileName;
    QString m_error;
};
