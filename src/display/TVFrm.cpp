#include "TVFrm.h"

TTVForm::TTVForm(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TVForm"));
    setWindowTitle(QStringLiteral("Lejtra eredményjelző"));
}
