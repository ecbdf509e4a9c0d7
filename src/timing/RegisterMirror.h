#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <array>

// The station's view of the PLC registers: the six input registers of the last read reply, as the
// decimal texts the settings page shows (T1, T2, H1, H2, X1, X2), and the three output registers the
// station writes (Answer1..Answer3, "V1".."V3"). The cycle reads its inputs from here and the settings
// page displays the same values, so a whole tick can be driven without any widget.
class RegisterMirror : public QObject
{
    Q_OBJECT
public:
    // Input registers in register order, from InpAddr + 0.
    enum class Input { T1, T2, H1, H2, X1, X2 };
    Q_ENUM(Input)
    // Output registers in register order, from OutAddr + 0.
    enum class Output { Answer1, Answer2, Answer3 };
    Q_ENUM(Output)
    static constexpr int InputCount = 6;
    static constexpr int OutputCount = 3;

    explicit RegisterMirror(QObject *parent = nullptr);

    QString inputText(Input input) const { return m_inputs.at(int(input)); }
    // Does nothing when the text is unchanged.
    void setInputText(Input input, const QString &text);
    // The value the cycle works with: the integer the whole text gives, 0 when it is not one.
    qint64 input(Input input) const { return valueOf(inputText(input)); }
    // The first six values of a read reply, in register order.
    void setInputs(const QList<quint16> &values);

    qint64 answer(Output output) const { return m_answers.at(int(output)); }
    void setAnswer(Output output, qint64 value);

    static qint64 valueOf(const QString &text);
    static QString name(Input input);
    static QString name(Output output);

Q_SIGNALS:
    void inputChanged(RegisterMirror::Input input, const QString &text);
    void answerChanged(RegisterMirror::Output output, qint64 value);

private:
    std::array<QString, InputCount> m_inputs;
    std::array<qint64, OutputCount> m_answers{};
};
