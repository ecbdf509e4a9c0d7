#pragma once

#include "TColor.h"

#include <QFlags>
#include <QFont>
#include <QString>

// A font as the settings file keeps it: nine attributes, each stored under its own key
// (Charset, Color, Height, Name, Orientation, Pitch, Size, Style, Quality). Height is the character
// height in pixels, negative (-11 is an 11-pixel font); Size is the same height in points and is
// derived from Height at a given pixels-per-inch. Charset, Orientation and Quality have no QFont
// counterpart and are carried along unchanged so that they survive a save.
class FontValue
{
public:
    enum class Pitch { Default, Variable, Fixed };
    enum class Quality { Default, Draft, Proof, NonAntialiased, Antialiased, ClearType, ClearTypeNatural };
    enum class Style { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
    Q_DECLARE_FLAGS(Styles, Style)

    static constexpr int DefaultCharset = 1;

    int charset = DefaultCharset;
    qint32 color = TColor::clWindowText;
    int height = -11;
    QString name = QStringLiteral("Tahoma");
    int orientation = 0;
    Pitch pitch = Pitch::Default;
    Styles style;
    Quality quality = Quality::Default;

    // Points for this height: -11 px at 96 ppi is 8 pt, -149 px is 112 pt.
    int size(int pixelsPerInch) const;
    void setSize(int points, int pixelsPerInch);

    QFont toQFont() const;
    QColor toQColor() const { return TColor::toQColor(color); }
    // Takes what a QFont knows from `font`, the colour from `color`, and the attributes a QFont
    // cannot hold from `base`.
    static FontValue fromQFont(const QFont &font, qint32 color, int pixelsPerInch, const FontValue &base);
    static FontValue fromQFont(const QFont &font, qint32 color, int pixelsPerInch);

    // Spellings in the settings file: "[fsBold,fsItalic]", "[]", "fpDefault", "fqDefault".
    static QString styleText(Styles style);
    static bool parseStyle(const QString &text, Styles *style);
    static QString pitchText(Pitch pitch);
    static bool parsePitch(const QString &text, Pitch *pitch);
    static QString qualityText(Quality quality);
    static bool parseQuality(const QString &text, Quality *quality);

    friend bool operator==(const FontValue &, const FontValue &) = default;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FontValue::Styles)
