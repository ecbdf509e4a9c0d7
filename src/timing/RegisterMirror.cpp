/*
 * Holds the six input texts and three answers; each setter emits its change signal only when the
 * stored value actually differs.
 */
#include "RegisterMirror.h"

#include <QMetaEnum>

RegisterMirror::RegisterMirror(QObject *parent)
    : QObject(parent)
{
    // Starting as "0" makes every input read as 0 and display 0 before the first reply.
    m_inputs.fill(QStringLiteral("0"));
}

void RegisterMirror::setInputText(Input input, const QString &text)
{
    QString &slot = m_inputs[int(input)];
    if (slot == text)
        return;
    slot = text;
    Q_EMIT inputChanged(input, text);
}

void RegisterMirror::setInputs(const QList<quint16> &values)
{
    // Stops at the shorter of six and the reply: a short reply leaves later inputs unchanged, and
    // extra values are ignored.
    for (int i = 0; i < InputCount && i < values.size(); ++i)
        setInputText(Input(i), QString::number(values.at(i)));
}

void RegisterMirror::setAnswer(Output output, qint64 value)
{
    qint64 &slot = m_answers[int(output)];
    if (slot == value)
        return;
    slot = value;
    Q_EMIT answerChanged(output, value);
}

qint64 RegisterMirror::valueOf(const QString &text)
{
    // A field that does not hold a whole integer must never stop the cycle: it counts as 0.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

QString RegisterMirror::name(Input input)
{
    // The Q_ENUM key, so Input::H1 gives "H1".
    return QString::fromLatin1(QMetaEnum::fromType<Input>().valueToKey(int(input)));
}

QString RegisterMirror::name(Output output)
{
    return QString::fromLatin1(QMetaEnum::fromType<Output>().valueToKey(int(output)));
}
