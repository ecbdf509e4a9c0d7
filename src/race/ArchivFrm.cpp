#include "ArchivFrm.h"

TArchiveForm::TArchiveForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ArchiveForm"));
    setWindowTitle(QStringLiteral("Verseny archiválása"));
}
