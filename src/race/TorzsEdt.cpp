#include "TorzsEdt.h"

TTorzsEdit::TTorzsEdit(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TorzsEdit"));
}
