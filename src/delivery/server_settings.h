#pragma once
// The records server: a PostgreSQL database that collects the results of many stations. Its
// settings are the section RecordsServer of syscfg.ini:
//
//     [RecordsServer]
//     Enabled=0          off by default: with it off, no connection is ever made
//     Service=           a service name of pg_service.conf; or, without one:
//     Host=  Port=  Database=  User=
//     Station=           the name the station's rows carry on the server (default: the host name)
//
// No password is stored: libpq takes it from its password file (~/.pgpass or PGPASSFILE).

#include <QString>

class IniSectionReader;
class IniSectionWriter;
class QSqlDatabase;

namespace delivery {

struct ServerSettings
{
    bool Enabled = false;
    QString Service;
    QString Host;
    int Port = 0; // 0: libpq's default
    QString Database;
    QString User;
    QString Station; // empty: the host name

    static QString section() { return QStringLiteral("RecordsServer"); }
    void read(const IniSectionReader &r);
    void write(IniSectionWriter &w) const;

    // The station's name as its rows carry it: Station, or the host name when it is empty.
    QString stationName() const;
    // Points `db` (a QPSQL connection) at the server; libpq waits at most `connectTimeoutS` for it.
    void apply(QSqlDatabase &db, int connectTimeoutS = 5) const;

    bool operator==(const ServerSettings &) const = default;
};

} // namespace delivery
