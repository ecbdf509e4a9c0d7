#pragma once
// TTorzsEdit: the generic record editor. It builds its labels and data-aware controls from the fields of
// a data set at run time and edits one new or existing record.
#include <QDialog>

class TTorzsEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TTorzsEdit(QWidget *parent = nullptr);
};
