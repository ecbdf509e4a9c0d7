/*
 * Turns the [WEB] settings section into a Config, and start() reports its problems before starting
 * the WebServer over the shared LiveState. Problems and failures go out as memo lines, and only a
 * bad address or a failed listen also reach the error log. statusChanged() follows every outcome
 * of start(), including the refusals, so a view can re-read isEnabled(), isRunning() and
 * addresses(). addresses() turns the listening address into the URLs an operator can open.
 */
#include "WebScreens.h"

#include "ErrorLog.h"
#include "IniFile.h"
#include "LiveState.h"
#include "SettingsKeys.h"
#include "WebServer.h"
#include "WebTexts.h"

#include <QNetworkInterface>

namespace {

QString url(const QHostAddress &address, quint16 port)
{
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                             : address.toString();
    return QStringLiteral("http://%1:%2/").arg(host).arg(port);
}

bool isAnyAddress(const QHostAddress &address)
{
    // Covers all three wildcard forms, so a dual-stack listen and a single-stack one are both
    // treated as "every interface".
    return address == QHostAddress::Any || address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6;
}

} // namespace

WebScreens::Config WebScreens::readConfig(const IniFile &settings)
{
    using namespace SettingsKeys;
    Config config;
    // One read of the file for the whole section.
    const IniFile::Values web = settings.readSectionValues(SectionWeb);
    // Keys match case-insensitively and the first match wins; a missing key yields an empty
    // string, which each caller below treats as "keep the default".
    const auto valueOf = [&web](const QString &key) {
        for (const auto &[name, text] : web)
            if (name.compare(key, Qt::CaseInsensitive) == 0)
                return text.trimmed();
        return QString();
    };
    const QString enabled = valueOf(KeyWebEnabled);
    // Only known words count, in either case: an off word disables; empty or an on word keeps the
    // default of enabled; anything else stays enabled but leaves a problem line.
    const QString flag = enabled.toLower();
    if (QStringList{QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("nem"), QStringLiteral("off"),
                    QStringLiteral("no")}.contains(flag))
        config.enabled = false;
    else if (!flag.isEmpty() && !QStringList{QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("igen"),
                                             QStringLiteral("on"), QStringLiteral("yes")}.contains(flag))
        config.problems << WebTexts::BadEnabled.arg(enabled);

    const QString port = valueOf(KeyWebPort);
    if (!port.isEmpty()) {
        bool ok = false;
        const int value = IniFile::toInteger(port, &ok);
        // Accepts 0 to 65535; 0 asks for any free port. "70000" or "abc" keeps 8080 and adds a
        // problem line naming both values.
        if (ok && value >= 0 && value <= 0xFFFF)
            config.port = quint16(value);
        else
            config.problems << WebTexts::BadPort.arg(port).arg(DefaultPort);
    }

    const QString address = valueOf(KeyWebAddress);
    if (!address.isEmpty()) {
        QHostAddress parsed;
        // A bad address is kept apart from problems because start() then serves nothing, while
        // config.address would still be Any.
        if (parsed.setAddress(address)) {
            config.address = parsed;
        } else {
            // Serving everywhere when the operator meant one interface is the one thing not to do.
            config.addressProblem = WebTexts::BadAddress.arg(address);
        }
    }
    return config;
}

WebScreens::WebScreens(StationData *data, RegisterMirror *mirror, PlcLink *link, IniFile *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_state(new LiveState(data, mirror, link, this))
    , m_server(new WebServer(m_state, this))
{
}

WebScreens::~WebScreens() = default;

bool WebScreens::start(const ConnectionGate::Limits &limits)
{
    const Config config = readConfig(*m_settings);
    for (const QString &problem : config.problems)
        report(problem, false);
    m_enabled = config.enabled;
    // The address problem is reported only when the screens are on; a switched-off section with a
    // bad address stays silent.
    if (m_enabled && !config.addressProblem.isEmpty())
        report(config.addressProblem, true);
    if (!m_enabled || !config.addressProblem.isEmpty()) {
        Q_EMIT statusChanged();
        return false;
    }
    if (!m_server->start(config.address, config.port, limits)) {
        // A port already taken gets its own text; every other listen error carries the server's
        // error string.
        const QString line = m_server->listenError() == QAbstractSocket::AddressInUseError
                                 ? WebTexts::PortInUse.arg(config.address.toString()).arg(config.port)
                                 : WebTexts::ListenFailed.arg(config.address.toString()).arg(config.port).arg(m_server->errorString());
        report(line, true);
        Q_EMIT statusChanged();
        return false;
    }
    // Each successful start has a new gate, so the deleted previous gate takes its own connection
    // with it.
    connect(m_server->gate(), &ConnectionGate::capReached, this,
            [this](int cap) { report(WebTexts::CapReached.arg(cap), false); });
    // Shows the address and port actually bound, which differ from the configured port when it was
    // 0.
    Q_EMIT memoLine(WebTexts::Listening.arg(m_server->address().toString()).arg(m_server->port()));
    Q_EMIT statusChanged();
    return true;
}

void WebScreens::report(const QString &line, bool toErrorLog)
{
    Q_EMIT memoLine(line);
    // The operator reads the memo; a web screen that does not start is no reason for a message box.
    if (toErrorLog)
        ErrorLog::write(line);
}

bool WebScreens::isRunning() const
{
    return m_server->isListening();
}

quint16 WebScreens::port() const
{
    return m_server->port();
}

int WebScreens::pageCount() const
{
    return m_server->pageCount();
}

QStringList WebScreens::addresses() const
{
    if (!isRunning())
        return {};
    const QHostAddress listening = m_server->address();
    const quint16 port = m_server->port();
    // For a wildcard listen, each interface that is up and running yields one URL: its first IPv4
    // address, unless only IPv6 is served; failing that, the first IPv6 address that is not
    // link-local, unless only IPv4 is served. Interfaces with neither are left out.
    if (!isAnyAddress(listening))
        return {url(listening, port)};
    QStringList out;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        if (!(iface.flags() & QNetworkInterface::IsUp) || !(iface.flags() & QNetworkInterface::IsRunning))
            continue;
        QHostAddress chosen;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress a = entry.ip();
            if (a.protocol() == QAbstractSocket::IPv4Protocol && listening != QHostAddress::AnyIPv6) {
                chosen = a;
                break;
            }
            if (chosen.isNull() && a.protocol() == QAbstractSocket::IPv6Protocol && !a.isLinkLocal()
                && listening != QHostAddress::AnyIPv4)
                chosen = a;
        }
        if (!chosen.isNull())
            out << WebTexts::InterfaceAddress.arg(iface.humanReadableName(), url(chosen, port));
    }
    return out;
}
