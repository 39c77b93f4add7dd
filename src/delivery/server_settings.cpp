#include "delivery/server_settings.h"

#include "config/ini_section_reader.h"
#include "config/ini_section_writer.h"

#include <QSqlDatabase>
#include <QSysInfo>

namespace delivery {

namespace {

// A text of any length: host and service names may be longer than the section reader's short texts.
QString longText(const IniSectionReader &r, const QString &key)
{
    const QString longer = r.textLongerThanRead(key);
    return (longer.isEmpty() ? r.readText(key) : longer).trimmed();
}

// A value of a libpq connection string: quoted, with its quotes and backslashes escaped.
QString quoted(const QString &value)
{
    QString escaped = value;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + escaped + u'\'';
}

} // namespace

void ServerSettings::read(const IniSectionReader &r)
{
    Enabled = r.readFlag(QStringLiteral("Enabled"), false);
    Service = longText(r, QStringLiteral("Service"));
    Host = longText(r, QStringLiteral("Host"));
    const int port = r.readInt(QStringLiteral("Port"), 0);
    Port = port > 0 && port < 65536 ? port : 0;
    Database = longText(r, QStringLiteral("Database"));
    User = longText(r, QStringLiteral("User"));
    Station = longText(r, QStringLiteral("Station"));
}

void ServerSettings::write(IniSectionWriter &w) const
{
    w.writeFlag(QStringLiteral("Enabled"), Enabled);
    w.writeText(QStringLiteral("Service"), Service);
    w.writeText(QStringLiteral("Host"), Host);
    w.writeInt(QStringLiteral("Port"), Port);
    w.writeText(QStringLiteral("Database"), Database);
    w.writeText(QStringLiteral("User"), User);
    w.writeText(QStringLiteral("Station"), Station);
}

QString ServerSettings::stationName() const
{
    const QString name = Station.trimmed();
    return name.isEmpty() ? QSysInfo::machineHostName() : name;
}

void ServerSettings::apply(QSqlDatabase &db, int connectTimeoutS) const
{
    // Qt passes the options on to libpq's connection string as they are.
    // The notices of tables that are there already are no news. A server that stops answering over
    // TCP (a cable pulled) fails the statement after 10 s instead of holding the delivery for good.
    QString options = QStringLiteral("connect_timeout=%1;tcp_user_timeout=10000;keepalives_idle=10;"
                                     "options='-c client_min_messages=warning'")
                          .arg(connectTimeoutS);
    if (!Service.isEmpty())
        options += QStringLiteral(";service=%1").arg(quoted(Service));
    db.setConnectOptions(options);
    db.setHostName(Host);
    db.setPort(Port > 0 ? Port : -1);
    db.setDatabaseName(Database);
    db.setUserName(User);
}

} // namespace delivery
