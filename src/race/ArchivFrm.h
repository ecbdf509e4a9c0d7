#pragma once
// TArchiveForm: the dialog that asks for a race's name and remark before the race is archived.
#include <QDialog>

class TArchiveForm : public QDialog
{
    Q_OBJECT
public:
    explicit TArchiveForm(QWidget *parent = nullptr);
};
