#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QtGlobal>

// The station's colour values: a signed 32-bit integer whose low byte is red, then green, then blue.
// A high byte of 0xFF names a system colour by the index in the low byte. These are the values the
// settings file stores, so they stay in this form wherever a colour is kept.
namespace TColor {

constexpr qint32 clBlack = 0x000000;
constexpr qint32 clMaroon = 0x000080;
constexpr qint32 clGreen = 0x008000;
constexpr qint32 clNavy = 0x800000;
constexpr qint32 clGray = 0x808080;
constexpr qint32 clSilver = 0xC0C0C0;
constexpr qint32 clRed = 0x0000FF;
constexpr qint32 clLime = 0x00FF00;
constexpr qint32 clYellow = 0x00FFFF;
constexpr qint32 clAqua = 0xFFFF00;
constexpr qint32 clWhite = 0xFFFFFF;
constexpr qint32 clMedGray = 0xA4A0A0;
constexpr qint32 clWindow = qint32(0xFF000005);
constexpr qint32 clWindowText = qint32(0xFF000008);
constexpr qint32 clBtnFace = qint32(0xFF00000F);

inline bool isSystemColor(qint32 value)
{
    return (quint32(value) >> 24) == 0xFF;
}

inline QColor toQColor(qint32 value)
{
    if (isSystemColor(value)) {
        const QPalette palette = QGuiApplication::palette();
        switch (value & 0xFF) {
        case 5: return palette.color(QPalette::Base);
        case 8: return palette.color(QPalette::Text);
        case 13: return palette.color(QPalette::Highlight);
        case 15: return palette.color(QPalette::Button);
        default: return palette.color(QPalette::WindowText);
        }
    }
    const quint32 v = quint32(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

inline qint32 fromQColor(const QColor &color)
{
    return qint32(quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16));
}

} // namespace TColor
