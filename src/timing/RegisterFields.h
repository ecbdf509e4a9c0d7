#pragma once

#include "RegisterMirror.h"

class QLineEdit;
class QSpinBox;

// Shows the register mirror in the settings page's read-only fields: T1..X2 as the texts of the
// last read reply, Answer1..Answer3 ("V1".."V3") as the values written. The mirror stays the source of
// truth; the fields only follow it.
namespace RegisterFields {

void show(RegisterMirror *mirror, RegisterMirror::Input input, QLineEdit *field);
void show(RegisterMirror *mirror, RegisterMirror::Output output, QSpinBox *field);

} // namespace RegisterFields
