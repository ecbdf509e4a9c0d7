/*
 * Converts a stored font between its settings-file form and QFont, and spells its style, pitch and
 * quality as the names the file uses. Height and points are related through mulDiv at a given
 * pixels-per-inch. fromQFont starts from a base value so that the attributes QFont lacks are kept.
 * The name tables fix the meaning of each enumerator: a pitch or quality is written and parsed by
 * its position in its table.
 */
#include "FontValue.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace {

// a * b / c rounded half away from zero, the rule the stored Size has always followed.
int mulDiv(int a, int b, int c)
{
    // A zero divisor yields -1 instead of a division.
    if (c == 0)
        return -1;
    // Example: 8 * 96 / 72 is 10.67, which rounds to 11.
    return int(std::lround(double(a) * double(b) / double(c)));
}

constexpr std::array<std::pair<FontValue::Style, const char *>, 4> kStyleNames{{
    {FontValue::Style::Bold, "fsBold"},
    {FontValue::Style::Italic, "fsItalic"},
    {FontValue::Style::Underline, "fsUnderline"},
    {FontValue::Style::StrikeOut, "fsStrikeOut"},
}};

// Indexed by the enumerator's value, so the order of names here matches the order in which Pitch
// and Quality are declared.
constexpr std::array<const char *, 3> kPitchNames{"fpDefault", "fpVariable", "fpFixed"};

constexpr std::array<const char *, 7> kQualityNames{
    "fqDefault", "fqDraft", "fqProof", "fqNonAntialiased", "fqAntialiased", "fqClearType", "fqClearTypeNatural"};

template<typename Enum, std::size_t N>
bool parseName(const std::array<const char *, N> &names, const QString &text, Enum *value)
{
    const QString t = text.trimmed();
    for (std::size_t i = 0; i < N; ++i) {
        // Names match without regard to case after trimming, so " FPFIXED " parses as Fixed. When
        // nothing matches, *value is left untouched.
        if (t.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) {
            *value = Enum(i);
            return true;
        }
    }
    return false;
}

} // namespace

int FontValue::size(int pixelsPerInch) const
{
    return -mulDiv(height, 72, pixelsPerInch);
}

void FontValue::setSize(int points, int pixelsPerInch)
{
    // Example: 8 pt at 96 ppi gives 8 * 96 / 72, which rounds to 11 and is stored as -11.
    height = -mulDiv(points, pixelsPerInch, 72);
}

QFont FontValue::toQFont() const
{
    QFont font(name);
    // A height of 0 leaves the family's default size; otherwise the magnitude is used as a pixel
    // size.
    if (height != 0)
        font.setPixelSize(std::abs(height));
    font.setBold(style.testFlag(Style::Bold));
    font.setItalic(style.testFlag(Style::Italic));
    font.setUnderline(style.testFlag(Style::Underline));
    font.setStrikeOut(style.testFlag(Style::StrikeOut));
    font.setFixedPitch(pitch == Pitch::Fixed);
    // Default, Draft and Proof leave QFont's style strategy as it is.
    if (quality == Quality::NonAntialiased)
        font.setStyleStrategy(QFont::NoAntialias);
    else if (quality == Quality::Antialiased || quality == Quality::ClearType || quality == Quality::ClearTypeNatural)
        font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

FontValue FontValue::fromQFont(const QFont &font, qint32 color, int pixelsPerInch, const FontValue &base)
{
    FontValue value = base;
    value.color = color;
    value.name = font.family();
    // A font sized in points is converted: 9 pt at 96 ppi becomes -12.
    if (font.pixelSize() > 0)
        value.height = -font.pixelSize();
    else
        value.height = -int(std::lround(font.pointSizeF() * pixelsPerInch / 72.0));
    // Style is rebuilt from the QFont alone, so style flags in base do not carry over.
    value.style = {};
    value.style.setFlag(Style::Bold, font.bold());
    value.style.setFlag(Style::Italic, font.italic());
    value.style.setFlag(Style::Underline, font.underline());
    value.style.setFlag(Style::StrikeOut, font.strikeOut());
    // Pitch changes only where QFont can say something. Fixed is taken from the font, a base Fixed
    // that the font dropped falls back to Default, and any other base pitch stays. Quality follows
    // the same rule with NonAntialiased.
    if (font.fixedPitch())
        value.pitch = Pitch::Fixed;
    else if (base.pitch == Pitch::Fixed)
        value.pitch = Pitch::Default;
    if (font.styleStrategy() & QFont::NoAntialias)
        value.quality = Quality::NonAntialiased;
    else if (base.quality == Quality::NonAntialiased)
        value.quality = Quality::Default;
    return value;
}

FontValue FontValue::fromQFont(const QFont &font, qint32 color, int pixelsPerInch)
{
    return fromQFont(font, color, pixelsPerInch, FontValue());
}

QString FontValue::styleText(Styles style)
{
    QStringList names;
    for (const auto &[flag, name] : kStyleNames) {
        if (style.testFlag(flag))
            names.append(QLatin1String(name));
    }
    // Flags are listed in table order, so Italic|Bold gives "[fsBold,fsItalic]".
    return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

bool FontValue::parseStyle(const QString &text, Styles *style)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    Styles result;
    // Inside the brackets each comma-separated name must be known. Any unknown or empty part, as
    // in "[fsBold,]", fails the whole parse and leaves *style unchanged.
    const QString inner = t.mid(1, t.size() - 2).trimmed();
    if (!inner.isEmpty()) {
        for (const QString &part : inner.split(QLatin1Char(','))) {
            const auto it = std::find_if(kStyleNames.cbegin(), kStyleNames.cend(), [&](const auto &entry) {
                return part.trimmed().compare(QLatin1String(entry.second), Qt::CaseInsensitive) == 0;
            });
            if (it == kStyleNames.cend())
                return false;
            result |= it->first;
        }
    }
    *style = result;
    return true;
}

QString FontValue::pitchText(Pitch pitch)
{
    return QLatin1String(kPitchNames[std::size_t(pitch)]);
}

bool FontValue::parsePitch(const QString &text, Pitch *pitch)
{
    return parseName(kPitchNames, text, pitch);
}

QString FontValue::qualityText(Quality quality)
{
    return QLatin1String(kQualityNames[std::size_t(quality)]);
}

bool FontValue::parseQuality(const QString &text, Quality *quality)
{
    return parseName(kQualityNames, text, quality);
}
