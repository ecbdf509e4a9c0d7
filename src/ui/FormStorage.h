#pragma once

#include "FontValue.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class IniFile;

// Keeps a window's placement and a list of named properties (sizes, colours, fonts) in one section
// of an INI file, so a window comes back as the operator left it. The main window uses the default
// file in the user's configuration folder; the scoreboard uses the settings file beside the program.
//
// The owner calls formShown() when the window is shown, formClosing() when it closes and
// formDestroying() from its destructor (while its child widgets still exist). Nothing is written for
// a window that was never shown; at destruction only when it was shown and not saved since.
//
// Keys: "FormVersion", "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos", "NormPos", "Visible", then
// every property under its name in registration order; a font property "X_Font" is stored as the nine
// keys "X_FontCharset" ... "X_FontQuality".
class FormStorage
{
public:
    // Uses `file`, which must outlive the store (the main window's settings-file object).
    FormStorage(QWidget *form, IniFile *file, const QString &section);
    // Opens its own IniFile on `fileName`.
    FormStorage(QWidget *form, const QString &fileName, const QString &section);
    ~FormStorage();

    FormStorage(const FormStorage &) = delete;
    FormStorage &operator=(const FormStorage &) = delete;

    // The user's configuration folder + the program's name + ".INI".
    static QString defaultFileName();
    static int screenPixelsPerInch();

    IniFile *file() const { return m_file; }
    QString section() const { return m_section; }

    void addInt(const QString &key, std::function<int()> get, std::function<void(int)> set);
    // A writable int Qt property of `object` ("minimumWidth", "maximumHeight", ...); read-only ones
    // such as "width" cannot be restored this way, use the getter/setter form.
    void addInt(const QString &key, QObject *object, const char *property);
    // A colour value (TColor) that the owner maps onto its widget.
    void addColor(const QString &key, std::function<qint32()> get, std::function<void(qint32)> set);
    // `key` is the prefix of the nine attribute keys, for example "PirosIdo_Font".
    void addFont(const QString &key, std::function<FontValue()> get, std::function<void(const FontValue &)> set);

    // Placement (when stored for this screen's pixels per inch) and then every property. Values
    // that cannot be read are skipped and named in errorString(); returns false when any was.
    bool restore();
    // Writes the placement keys and every property; "Visible" is 1 when destroying, 0 on close.
    bool save(bool destroying);

    // Restores and notes that the window has been shown; returns what restore() returned.
    bool formShown();
    // Notes that the window has been shown again, without restoring: every close saved what it holds,
    // so it is as new as the file, and it may hold choices made while it was hidden.
    void formShownAgain();
    bool everShown() const { return m_everShown; }
    bool formClosing();
    bool formDestroying();
    bool shownSinceSave() const { return m_shownSinceSave; }

    QString errorString() const { return m_error; }

private:
    enum class Kind { Int, Color, Font };
    struct Property
    {
        QString key;
        Kind kind;
        std::function<int()> getInt;
        std::function<void(int)> setInt;
        std::function<FontValue()> getFont;
        std::function<void(const FontValue &)> setFont;
    };

    using Lookup = std::function<bool(const QString &key, QString *value)>;
    void restorePlacement(const Lookup &find, QStringList *skipped);
    void restoreFont(const Property &p, const Lookup &find, QStringList *skipped);

    QPointer<QWidget> m_form;
    std::unique_ptr<IniFile> m_ownFile;
    IniFile *m_file = nullptr;
    QString m_section;
    QList<Property> m_properties;
    bool m_everShown = false;
    bool m_shownSinceSave = false;
    QString m_error;
};
