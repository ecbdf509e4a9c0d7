// The spectator scoreboard: a second top-level window showing, for each slide, the runner's
// start number, the running or final time and the ranking, on a screen facing the audience.
#pragma once

#include <QWidget>

class TTVForm : public QWidget
{
    Q_OBJECT
public:
    explicit TTVForm(QWidget *parent = nullptr);
};
