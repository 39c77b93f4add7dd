#pragma once
// The records server's part of the configuration dialog: on or off, the libpq connection (a service
// name of pg_service.conf, or host, port, database and user) and the station's name (empty: the host
// name). There is no password field: libpq reads the password from its own password file.

#include "delivery/server_settings.h"

#include <QFrame>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class RecordsServerPanel : public QFrame
{
    Q_OBJECT

public:
    explicit RecordsServerPanel(QWidget *parent = nullptr);

    void load(const delivery::ServerSettings &settings);
    delivery::ServerSettings settings() const;
    void ChangeLanguage(int language);

private:
    void enableFields();

    QLabel *m_caption;
    QCheckBox *m_enabled;
    QLabel *m_labels[6] = {};
    QLineEdit *m_service;
    QLineEdit *m_host;
    QSpinBox *m_port;
    QLineEdit *m_database;
    QLineEdit *m_user;
    QLineEdit *m_station;
    QLabel *m_passwordHint;
};
