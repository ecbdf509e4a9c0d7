#pragma once

#include <QGroupBox>

class Backups;
class IniFile;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class StationData;

// The settings page's group of the database's copies: newest first, with the folder each lies in,
// the second folder named in the settings file, and "Visszaállítás", which after a confirmation puts
// the selected copy in the database's place (DatabaseRestore).
class BackupPanel : public QGroupBox
{
    Q_OBJECT
public:
    BackupPanel(Backups *backups, StationData *data, IniFile *settings, QTimer *cycle, QWidget *parent = nullptr);

    // Reads the folders again.
    void refresh();
    // The restore of the selected copy, as the button does it.
    void restoreSelected();

    QListWidget *CopyList;
    QLabel *SecondFolder;
    QPushButton *RestoreButton;

Q_SIGNALS:
    void memoLine(const QString &line);

protected:
    void showEvent(QShowEvent *event) override; // the folders may have changed meanwhile

private:
    Backups *m_backups;
    StationData *m_data;
    IniFile *m_settings;
    QTimer *m_cycle;
};
