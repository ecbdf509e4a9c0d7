#pragma once

#include "ConnectionGate.h"

#include <QHostAddress>
#include <QObject>
#include <QStringList>

class IniFile;
class LiveState;
class PlcLink;
class RegisterMirror;
class StationData;
class WebServer;

// The station's web screens as the main window owns them: the live state, the server and the [WEB]
// section of the settings file (PORT, default 8080, 0 for any free port; ADDRESS, default all
// interfaces; ENABLED, default on). A listen that fails, and a hand-edited value that makes no
// sense, become one memo line (and a failed listen also one error-log line); the station runs on
// without its web screens then.
class WebScreens : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 8080;

    struct Config
    {
        bool enabled = true;
        QHostAddress address = QHostAddress::Any;
        quint16 port = DefaultPort;
        QStringList problems;   // memo lines for values that were not understood and a default stands in
        QString addressProblem; // an address that was not understood: nothing is served
    };
    static Config readConfig(const IniFile &settings);

    WebScreens(StationData *data, RegisterMirror *mirror, PlcLink *link, IniFile *settings, QObject *parent = nullptr);
    ~WebScreens() override;

    // Reads the settings and starts serving; false when the screens are off or could not start.
    bool start(const ConnectionGate::Limits &limits = {});

    // False when the settings file switches the web screens off.
    bool isEnabled() const { return m_enabled; }
    bool isRunning() const;
    quint16 port() const;
    int pageCount() const;
    // Where the pages can be opened: one "interface: http://address:port/" per network interface
    // (only the configured address when the server listens on one).
    QStringList addresses() const;

    WebServer *server() const { return m_server; }

Q_SIGNALS:
    void memoLine(const QString &line);
    // Running or not, or the addresses, changed (the number of pages: WebServer::pageCountChanged).
    void statusChanged();

private:
    void report(const QString &line, bool toErrorLog);

    IniFile *m_settings;
    LiveState *m_state;
    WebServer *m_server;
    bool m_enabled = true;
};
