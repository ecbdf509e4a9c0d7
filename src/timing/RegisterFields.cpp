/*
 * Each show copies the register's current value into its field, then follows the mirror's change
 * signal, ignoring changes to other registers.
 */
#include "RegisterFields.h"

#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>

namespace RegisterFields {

void show(RegisterMirror *mirror, RegisterMirror::Input input, QLineEdit *field)
{
    field->setText(mirror->inputText(input));
    QObject::connect(mirror, &RegisterMirror::inputChanged, field, [input, field](RegisterMirror::Input changed, const QString &text) {
        if (changed == input)
            field->setText(text);
    });
}

void show(RegisterMirror *mirror, RegisterMirror::Output output, QSpinBox *field)
{
    field->setValue(int(mirror->answer(output)));
    QObject::connect(mirror, &RegisterMirror::answerChanged, field, [output, field](RegisterMirror::Output changed, qint64 value) {
        if (changed == output)
            field->setValue(int(std::clamp<qint64>(value, field->minimum(), field->maximum())));
    });
}

} // namespace RegisterFields
